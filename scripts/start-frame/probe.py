# gdb script of drive.py: times two parts of the game's main thread, "start"
# (the RunBattleScene call that runs InitBattle: the battle's first frame)
# and "leave" (from LeaveVersus to the end of its RunVersusScene call: the
# versus screen's last frame after its drawing), and appends them as one JSON
# line to $PROBE_OUT once the battle has started.
import json
import os
import signal
import subprocess
import time

import gdb

MODE = os.environ.get("PROBE_MODE", "time")  # time, opens or perf
OUT = os.environ["PROBE_OUT"]
STAGE = os.environ.get("PROBE_STAGE")
record = {}
opened = []
perf = []


def pid():
    return gdb.selected_inferior().pid


def snapshot():
    """Wall time, the main thread's CPU ns (schedstat) and its minor faults."""
    with open(f"/proc/{pid()}/task/{pid()}/schedstat") as f:
        cpu = int(f.read().split()[0])
    with open(f"/proc/{pid()}/task/{pid()}/stat") as f:
        faults = int(f.read().rsplit(")", 1)[1].split()[7])
    return time.monotonic(), cpu, faults


class PartEnd(gdb.FinishBreakpoint):
    def __init__(self, frame, name, before):
        super().__init__(frame, internal=True)
        self.name, self.before = name, before

    def stop(self):
        after = snapshot()
        part = {"wall_ms": (after[0] - self.before[0]) * 1e3, "main_cpu_ms": (after[1] - self.before[1]) / 1e6,
                "minflt": after[2] - self.before[2]}
        if MODE == "opens":
            for opener in openers:
                opener.enabled = False
            part["opens"] = len(opened)
            part["files"] = sorted(set(opened))
            opened.clear()
        while perf:
            recorder = perf.pop()
            recorder.send_signal(signal.SIGINT)
            recorder.wait()
        record[self.name] = part
        if self.name == "start":
            record["stage"] = int(gdb.parse_and_eval("stageNumber"))
            record["characters"] = [int(gdb.parse_and_eval(f"players[{i}].characterId")) for i in (0, 1)]
            with open(OUT, "a") as f:
                f.write(json.dumps(record) + "\n")
        return False

    def out_of_scope(self):
        pass


class Part(gdb.Breakpoint):
    """A part from `location` to the return of its caller named `caller`."""

    def __init__(self, location, name, caller):
        super().__init__(location, internal=True)
        self.name, self.caller = name, caller

    def stop(self):
        if self.name == "leave" and STAGE is not None:
            gdb.execute(f"set var stageNumber = {STAGE}")
        frame = gdb.selected_frame()
        while frame is not None and (frame.name() or "").split("(")[0] != self.caller:
            frame = frame.older()
        if frame is None:
            return False
        if MODE == "perf" and self.name == os.environ.get("PROBE_PERF", "start"):
            perf.append(subprocess.Popen(["perf", "record", "-F", "10000", "--call-graph", "dwarf,16384", "-t",
                                          str(pid()), "-o", f"{OUT}.{self.name}.perf"],
                                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
            time.sleep(1.0)  # perf attaches while the game stands still
        if MODE == "opens":
            for opener in openers:
                opener.enabled = True
        PartEnd(frame, self.name, snapshot())
        return False


class Open(gdb.Breakpoint):
    """A C library entry that opens a file (its path in `register`), noted
    while a part runs; it never stops the game."""

    def __init__(self, function, register):
        super().__init__(function, internal=True)
        self.register = register
        self.enabled = False

    def stop(self):
        try:
            opened.append(gdb.parse_and_eval(f"(char*)${self.register}").string())
        except gdb.error:
            pass
        return False


gdb.execute("set pagination off")
gdb.execute("set confirm off")
gdb.execute("set print thread-events off")
gdb.execute("handle SIGPIPE SIGUSR1 SIGUSR2 SIG32 SIG33 SIG34 nostop noprint pass")
openers = [Open("__libc_open64", "rdi"), Open("__libc_openat64", "rsi"), Open("__open64_nocancel", "rdi")]
Part("InitBattle", "start", "RunBattleScene")
Part("(anonymous namespace)::LeaveVersus", "leave", "RunVersusScene")
gdb.execute("run")
