#pragma once
// Appends a target frame's particles behind a frame's: every array the frame
// has grows to the sum of both counts, so whatever reads the frame afterwards
// finds each array as long as the count.
class ParticleForRender_cls;

class ParticleMergeExe_cls {
public:
    ParticleMergeExe_cls(ParticleForRender_cls& frame, const ParticleForRender_cls& target)
        : mFrame(frame), mTarget(target) {}
    void Execute();

    // The registration row's entry point.
    static void Run(ParticleForRender_cls& frame, const ParticleForRender_cls& target);

private:
    ParticleForRender_cls& mFrame;
    const ParticleForRender_cls& mTarget;
};
