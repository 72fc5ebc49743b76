#pragma once
class MultiInputPanel_cls;

// Paints the first control of a property-panel row: the theme colour "Error"
// when ok is 0, "Warning" when warning is 1, white otherwise.
void SetRowStatusColour(MultiInputPanel_cls* panel, int rowIndex, unsigned char ok, unsigned char warning);
