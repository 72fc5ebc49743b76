#pragma once
// Reading rendered pixels back from a target: the whole target, or a draw
// into it followed by the read.
#include <functional>
#include <vector>

#include "common/glfixture.h"
#include "mygl/clsglframebuffer.h"

namespace glfixture {

// RGBA bytes of a whole target, rows bottom-up.
inline std::vector<unsigned char> ReadTarget(GLFrameBuffer& target) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, target.GetFramebuffer());
    std::vector<unsigned char> px = ReadRGBA(0, 0, target.GetWidth(), target.GetHeight());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    return px;
}

// Begins the target with a clear, runs the draw, ends the target and reads
// the whole target back.
inline std::vector<unsigned char> RenderAndRead(GLFrameBuffer& target, const std::function<void()>& draw) {
    target.Begin(true);
    draw();
    target.End();
    return ReadTarget(target);
}

} // namespace glfixture
