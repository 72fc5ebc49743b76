#pragma once
// Hides (filter alpha 0) the particles of a frame whose ID the target frame
// holds with a size other than 0. Both ID lists are walked once in step, which
// relies on ascending IDs; with IDs out of order matches are missed, but
// nothing outside either array is read.
class ParticleForRender_cls;

class ParticleExcludeExe_cls {
public:
    ParticleExcludeExe_cls(ParticleForRender_cls& frame, const ParticleForRender_cls& target)
        : mFrame(frame), mTarget(target) {}
    void Execute();
    // Both frames with 64-bit IDs.
    void ExecuteIDLongLong();

    static void Run(ParticleForRender_cls& frame, const ParticleForRender_cls& target);

private:
    ParticleForRender_cls& mFrame;
    const ParticleForRender_cls& mTarget;
};
