#!/usr/bin/env python3
"""Alternating rounds of the output-run benchmark (bench_outputrun): the
program as it is against the same binary with the allocator's hand-back of
free memory made a no-op (notrim_preload through LD_PRELOAD), and, when
another build's benchmark is given, against that one too. Each round runs
every variant once, in an order that turns from round to round, so that all
of them meet the same load; the ratios are taken round by round and their
median is printed with the spread, the machine's load and the resident
memory each variant noted after its run and after its project was closed.

The run is the 20-frame one (BM_OutputRun20Frames1M), which stays under the
default memory limit, or with --frames 100 the 100-frame one
(BM_OutputRun100Frames1M), which streams about twice the limit through it.

Run it under an X server with GLX, from anywhere:

    xvfb-run -a -s "-screen 0 1920x1080x24 +extension GLX" \\
        python3 bench/outputrun/trim_rounds.py --rounds 8 --build build \\
        [--frames 100] [--baseline /other/build/bench_outputrun]
"""

import argparse
import json
import os
import statistics
import subprocess
import sys
import tempfile

# The benchmark of each length of run, and the ratio to the no-op hand-back
# it is held to.
BENCHMARKS = {20: ("BM_OutputRun20Frames1M", 1.025), 100: ("BM_OutputRun100Frames1M", 1.03)}


def load_average():
    with open("/proc/loadavg") as f:
        return float(f.read().split()[0])


def run_once(binary, preload, benchmark):
    """One run of the benchmark: real time in ms and its counters."""
    env = dict(os.environ)
    if preload:
        env["LD_PRELOAD"] = preload
    with tempfile.TemporaryDirectory() as tmp:
        out = os.path.join(tmp, "run.json")
        cmd = [binary, "--benchmark_filter=^%s/" % benchmark, "--benchmark_out=" + out,
               "--benchmark_out_format=json"]
        done = subprocess.run(cmd, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                              text=True, check=False)
        if done.returncode != 0 or not os.path.exists(out):
            sys.exit("%s failed (%d):\n%s" % (" ".join(cmd), done.returncode, done.stdout[-3000:]))
        with open(out) as f:
            report = json.load(f)
    runs = [b for b in report["benchmarks"] if b["name"].startswith(benchmark)]
    if not runs or runs[0].get("error_occurred"):
        sys.exit("%s: no valid run:\n%s" % (binary, done.stdout[-3000:]))
    r = runs[0]
    return {"time_ms": r["real_time"], "rss_after_run_MB": r.get("rss_after_run_MB", -1.0),
            "rss_after_close_MB": r.get("rss_after_close_MB", -1.0)}


def spread(values):
    return "median %.3f [%.3f .. %.3f]" % (statistics.median(values), min(values), max(values))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--rounds", type=int, default=8)
    parser.add_argument("--frames", type=int, choices=sorted(BENCHMARKS), default=20,
                        help="the output run of 20 frames (under the memory limit) or of 100 (through it)")
    parser.add_argument("--build", default="build", help="the build folder holding bench_outputrun and the shim")
    parser.add_argument("--baseline", help="another build's bench_outputrun, compared side by side")
    args = parser.parse_args()
    benchmark, target = BENCHMARKS[args.frames]
    build = os.path.abspath(args.build)
    program = os.path.join(build, "bench_outputrun")
    shim = os.path.join(build, "libnotrim_preload.so")
    for path in (program, shim):
        if not os.path.exists(path):
            sys.exit("missing: " + path)
    variants = [("program", program, None), ("program, no-op hand-back", program, shim)]
    if args.baseline:
        variants.append(("baseline", os.path.abspath(args.baseline), None))
    results = {name: [] for name, _, _ in variants}
    loads = []
    for r in range(args.rounds):
        # Turned, and reversed every other turn round: each variant runs
        # early and late, before and after each other one (with two, the
        # first alternates: AB BA BA AB).
        order = variants[r % len(variants):] + variants[:r % len(variants)]
        if (r // len(variants)) % 2:
            order.reverse()
        for name, binary, preload in order:
            loads.append(load_average())
            results[name].append(run_once(binary, preload, benchmark))
            last = results[name][-1]
            print("round %d  %-26s %9.0f ms  resident after run %6.0f MB, after close %6.0f MB  (load %.1f)"
                  % (r + 1, name, last["time_ms"], last["rss_after_run_MB"], last["rss_after_close_MB"],
                     loads[-1]), flush=True)
    loads.append(load_average())

    def ratios(measured, against):
        return [m["time_ms"] / a["time_ms"] for m, a in zip(results[measured], results[against])]

    print()
    print("%s, rounds: %d; machine load (1 min) %s over the runs" % (benchmark, args.rounds, spread(loads)))
    for name, _, _ in variants:
        rows = results[name]
        print("%-26s time %s ms; resident after run %s MB, after close %s MB"
              % (name, spread([x["time_ms"] for x in rows]), spread([x["rss_after_run_MB"] for x in rows]),
                 spread([x["rss_after_close_MB"] for x in rows])))
    print("ratio program / program with no-op hand-back, round by round: %s (target: within %g)"
          % (spread(ratios("program", "program, no-op hand-back")), target))
    if args.baseline:
        print("ratio program / baseline, round by round: %s" % spread(ratios("program", "baseline")))
        print("ratio baseline / program with no-op hand-back, round by round: %s"
              % spread(ratios("baseline", "program, no-op hand-back")))


if __name__ == "__main__":
    main()
