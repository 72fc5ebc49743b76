#pragma once
// The export rows of a data viewer's page, for a page whose object exports.
class ExporterBase_cls;
class MultiInputPanel_cls;

class ExporterPage {
public:
    explicit ExporterPage(ExporterBase_cls& exporter) : mObj(exporter) {}

    // Property rows: the "Export" button shows the "Active" colour while the
    // export playback runs (a finished playback ends the export); the path
    // input is white for an existing folder, "Error" otherwise.
    void UpdateExportButton(MultiInputPanel_cls& rows);
    void CheckPathRow(MultiInputPanel_cls& rows);
    // The "Export" button: starts the export playback (from the start of the
    // work area, or of the frame on show alone for a file name without a
    // number); a second press while it runs stops it.
    void PressExport();

    int mPathRow = -1;
    int mExportButtonRow = -1;

private:
    ExporterBase_cls& mObj;
};
