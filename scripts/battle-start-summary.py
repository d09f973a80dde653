#!/usr/bin/env python3
"""Summarises the frame traces of scripts/battle-start.sh.

    scripts/battle-start-summary.py OUT_FOLDER [--frames]

For each program, shader cache and stage (the traces NAME-CACHE-sSTAGE-rRUN.txt),
over the frames from the versus screen's first to two seconds into the
battle: the largest, 99th, 90th and 50th percentile of the main thread's CPU
time and of the interval between presents (ms), where the largest CPU time fell (run, scene
and frame of that scene, from 1), the frames over 16 ms of main-thread CPU
and over 33 ms apart, the versus screen's frames in each run, and the
main-thread CPU of the versus screen's first and last frames and the
battle's first, after the size of the X server's screen that the game filled
(the picture is scaled to it on every present); then the whole process's
minor page faults from the versus screen's first frame to four seconds into
the battle (all, and the battle's), and the resident size, its unnamed part
and the peak (VmHWM) four seconds into the battle, as the driver read them
(MB): mean, least and most over the runs; then, for each program and cache
over all stages, the most CPU of any frame and where it fell. --frames also
lists every frame.
"""
import collections
import glob
import os
import re
import sys

SCENE_BATTLE, SCENE_VERSUS = 1, 15
BATTLE_US = 2_000_000
FAULTS_BATTLE_US = 4_000_000


def frames_from_versus(path, battle_us):
    """The frame lines of one trace from the versus screen's first frame to
    `battle_us` into the battle, as lists of the trace's figures."""
    with open(path) as f:
        lines = f.read().splitlines()
    frames, started, battle = [], False, 0
    for line in lines[1:]:
        fields = [int(x) for x in line.split()]
        started = started or fields[1] == SCENE_VERSUS
        if not started:
            continue
        if fields[1] == SCENE_BATTLE:
            if battle >= battle_us:
                break
            battle += fields[2]
        frames.append(fields)
    return frames


def window(path):
    """The frames from the versus screen's first frame to two seconds into the
    battle, as (scene, interval ms, main CPU ms)."""
    return [(f[1], f[2] / 1000, f[3] / 1000) for f in frames_from_versus(path, BATTLE_US)]


def load_faults(path):
    """The process's minor page faults from the versus screen's first frame
    to four seconds into the battle: all, and the battle's."""
    frames = frames_from_versus(path, FAULTS_BATTLE_US)
    return sum(f[6] for f in frames), sum(f[6] for f in frames if f[1] == SCENE_BATTLE)


def memory(path):
    """The driver's "resident_mb R anonymous_mb A peak_mb P" beside a trace,
    as (R, A, P); None when it is missing."""
    try:
        with open(path[:-len(".txt")] + ".memory") as f:
            words = f.read().split()
    except OSError:
        return None
    figures = dict(zip(words[0::2], words[1::2]))
    try:
        return tuple(float(figures[k]) for k in ("resident_mb", "anonymous_mb", "peak_mb"))
    except (KeyError, ValueError):
        return None


def spread(values, form):
    return (form + " [" + form + "-" + form + "]") % (sum(values) / len(values), min(values), max(values))


def percentile(values, p):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(p / 100 * len(ordered)))]


def describe(values):
    return "max %6.1f p99 %6.1f p90 %5.1f p50 %5.1f" % (
        max(values), percentile(values, 99), percentile(values, 90), percentile(values, 50))


def screen(folder):
    """The X server's screen the runs filled (screen.txt), as the figures depend on it."""
    path = os.path.join(folder, "screen.txt")
    if not os.path.exists(path):
        return "not recorded (runs before screen.txt: 640x480)"
    with open(path) as f:
        return f.read().strip()


def largest(runs):
    """The most main-thread CPU of any frame of the runs, (label, frames),
    and where it fell: "LABEL versus|battle#N", N counting that scene's
    frames from 1."""
    cpu, label, number = max((f[2], label, i) for label, frames in runs for i, f in enumerate(frames))
    frames = dict(runs)[label]
    scene = frames[number][0]
    nth = sum(f[0] == scene for f in frames[:number + 1])
    return cpu, "%s %s#%d" % (label, "versus" if scene == SCENE_VERSUS else "battle", nth)


def main():
    folder = sys.argv[1]
    print("screen %s, the game full screen on it" % screen(folder))
    groups = collections.defaultdict(list)
    for path in sorted(glob.glob(os.path.join(folder, "*-s*-r*.txt"))):
        match = re.match(r"(.+)-(empty|warm)-s(\d+)-r(\d+)\.txt$", os.path.basename(path))
        if match:
            frames = window(path)
            if any(f[0] == SCENE_BATTLE for f in frames):  # a run cut short is left out
                groups[(match[2], int(match[3]), match[1])].append(
                    (int(match[4]), frames, load_faults(path), memory(path)))
    for (cache, stage, name), runs in sorted(groups.items()):
        frames = [f for _, run, _, _ in runs for f in run]
        if not frames:
            continue
        cpu, interval = [f[2] for f in frames], [f[1] for f in frames]
        edges, lengths = [], sorted({sum(f[0] == SCENE_VERSUS for f in run) for _, run, _, _ in runs})
        for _, run, _, _ in runs:
            last = max(i for i, f in enumerate(run) if f[0] == SCENE_VERSUS)
            edges.append("%.1f/%.1f/%.1f" % (run[0][2], run[last][2], run[last + 1][2] if last + 1 < len(run) else -1))
        print("%-5s stage %d %-8s runs %d frames %4d | cpu %s at %s | over16 %d | interval %s | over33 %d | "
              "versus frames %s | vs first/last/battle first cpu %s" % (
                  cache, stage, name, len(runs), len(frames), describe(cpu), largest([("r%d" % r, run) for r, run, _, _ in runs])[1], sum(c > 16 for c in cpu),
                  describe(interval), sum(i > 33 for i in interval), ",".join(map(str, lengths)), " ".join(edges)))
        faults = [r[2] for r in runs]
        sizes = [r[3] for r in runs if r[3]]
        line = "%-5s stage %d %-8s runs %d | faults %s, battle %s" % (
            cache, stage, name, len(runs), spread([f[0] for f in faults], "%.0f"), spread([f[1] for f in faults], "%.0f"))
        if sizes:
            line += " | resident %s anonymous %s peak %s MB" % tuple(
                spread([m[i] for m in sizes], "%.1f") for i in range(3))
        print(line)
        if "--frames" in sys.argv:
            for run_number, run, _, _ in sorted(runs):
                print("  run %d: " % run_number + " ".join("%d:%.1f/%.1f" % f for f in run))
    overall = collections.defaultdict(list)
    for (cache, stage, name), runs in groups.items():
        overall[(cache, name)] += [("s%d r%d" % (stage, number), frames) for number, frames, _, _ in runs]
    for (cache, name), runs in sorted(overall.items()):
        cpu, where = largest(runs)
        firsts = [frames[0][2] for _, frames in runs]
        print("%-5s all stages %-8s runs %d | cpu max %.1f at %s | over16 %d in %d runs | versus first %.1f-%.1f" % (
            cache, name, len(runs), cpu, where,
            sum(f[2] > 16 for _, frames in runs for f in frames),
            sum(any(f[2] > 16 for f in frames) for _, frames in runs), min(firsts), max(firsts)))


if __name__ == "__main__":
    main()
