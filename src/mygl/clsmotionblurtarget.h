#pragma once
class GLFrameBuffer;
class MotionBlurCtrl;

// The accumulation target of the motion-blur settings: the GL side of motion
// blur, kept in the settings' slot between frames.

// The settings' target, made (16 x 16, sized by the caller) when it has none.
GLFrameBuffer& MotionBlurTarget(MotionBlurCtrl& blur);
// Adds the source's image as one of subFrameCount sub-frames into the
// accumulation target; sample index 0 starts a new sum. Without a target
// nothing is added.
void AddMotionBlurSubFrame(MotionBlurCtrl& blur, GLFrameBuffer& source, int subFrameCount);
// Writes the accumulated samples into the output target (with gamma 0.4545
// when the samples were added in linear light) and starts the next sub-frame
// at sample 0.
void ResolveMotionBlur(MotionBlurCtrl& blur, GLFrameBuffer& output);
