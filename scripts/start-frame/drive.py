#!/usr/bin/env python3
"""Times the real game's battle start on an X server of its own.

    scripts/start-frame/drive.py GAME_FOLDER OUT.jsonl

Starts Xvfb, runs GAME_FOLDER/game (with its data set beside it) under gdb
with probe.py, and types through the title (Z, Down to versus, Z, Z) and the
select screen (Z until it is left); the versus screen runs out into the
battle. probe.py appends one JSON line to OUT.jsonl: for the battle's first
frame ("start": the RunBattleScene call that runs InitBattle) and for the
versus screen's last frame from LeaveVersus on ("leave"), the main thread's
CPU time (from /proc schedstat, in ms), the wall time, the minor page faults.

Environment: PROBE_STAGE=N plays stage N (set as the versus screen is
left); PROBE_MODE=opens also lists the files each part opens (slow: its times
do not count), PROBE_MODE=perf records a perf profile of the part
PROBE_PERF names (start by default) into OUT.jsonl.NAME.perf;
PROBE_DISPLAY (":93") picks the X display. Needs Xvfb, gdb, python3, libX11
and libXtst; perf for PROBE_MODE=perf. The game's shader cache (Mesa's, in
~/.cache) is kept between runs, as a player's is; MESA_SHADER_CACHE_DISABLE=true
times a first start.
"""
import ctypes
import os
import signal
import subprocess
import sys
import tempfile
import time

# The game's values the typing waits for (game/flow/run_state.h,
# game/screens/title_menu.h).
SCENE_TITLE, SCENE_SELECT = 3, 4
TITLE_MAIN, TITLE_VERSUS, MAIN_ITEM_VERSUS = 10, 20, 1
XK_z, XK_Down = 0x7A, 0xFF54


def main():
    folder, out = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    display = os.environ.get("PROBE_DISPLAY", ":93")
    x11, xtst = ctypes.CDLL("libX11.so.6"), ctypes.CDLL("libXtst.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]

    xvfb = subprocess.Popen(["Xvfb", display, "-screen", "0", "640x480x24", "-nolisten", "tcp"],
                            stderr=subprocess.DEVNULL)
    runtime = tempfile.TemporaryDirectory()
    gdb = game = None
    try:
        dpy = None
        for _ in range(100):
            dpy = x11.XOpenDisplay(display.encode())
            if dpy:
                break
            time.sleep(0.1)
        if not dpy:
            sys.exit("no X server on " + display)
        symbols = {}
        for line in subprocess.run(["nm", folder + "/game"], capture_output=True, text=True).stdout.splitlines():
            parts = line.split()
            if len(parts) == 3:
                symbols[parts[2]] = int(parts[0], 16)
        env = dict(os.environ, DISPLAY=display, SDL_VIDEODRIVER="x11", SDL_AUDIODRIVER="dummy",
                   XDG_RUNTIME_DIR=runtime.name, PROBE_OUT=out)
        probe = os.path.join(os.path.dirname(os.path.abspath(__file__)), "probe.py")
        gdb = subprocess.Popen(["gdb", "-q", "-nx", "-batch", "-x", probe, "--args", folder + "/game"], env=env,
                               cwd=folder, stdout=open(out + ".gdb.txt", "w"), stderr=subprocess.STDOUT)
        for _ in range(200):
            children = subprocess.run(["pgrep", "-P", str(gdb.pid)], capture_output=True, text=True).stdout.split()
            if children:
                game = int(children[0])
                break
            time.sleep(0.05)
        if game is None:
            sys.exit("the game did not start")

        def read(name):
            """One int32 global of the running game, read from its memory."""
            try:
                real = os.path.realpath(folder + "/game")
                with open(f"/proc/{game}/maps") as maps:
                    line = next(l for l in maps if l.rstrip().endswith(real))
                base = int(line.split("-")[0], 16) - int(line.split()[2], 16)
                with open(f"/proc/{game}/mem", "rb") as memory:
                    memory.seek(base + symbols[name])
                    return int.from_bytes(memory.read(4), "little", signed=True)
            except (OSError, StopIteration, KeyError):
                return None

        def wait(done, limit=90):
            end = time.time() + limit
            while not done():
                if gdb.poll() is not None or time.time() > end:
                    return False
                time.sleep(0.02)
            return True

        def hold(keysym, done, limit=90):
            """Holds a key until `done`, then lets two frames pass after its release."""
            code = x11.XKeysymToKeycode(dpy, keysym)
            xtst.XTestFakeKeyEvent(dpy, code, 1, 0)
            x11.XSync(dpy, 0)
            reached = wait(done, limit)
            xtst.XTestFakeKeyEvent(dpy, code, 0, 0)
            x11.XSync(dpy, 0)
            for _ in range(2):
                frames = read("presentedFrames")
                wait(lambda: read("presentedFrames") != frames, 10)
            return reached

        steps = [(None, lambda: read("sceneNumber") == SCENE_TITLE),
                 (XK_z, lambda: read("titleState") == TITLE_MAIN),
                 (XK_Down, lambda: read("titleCursor") == MAIN_ITEM_VERSUS),
                 (XK_z, lambda: read("titleState") == TITLE_VERSUS),
                 (XK_z, lambda: read("sceneNumber") == SCENE_SELECT)]
        for keysym, done in steps:
            if not (wait(done) if keysym is None else hold(keysym, done)):
                sys.exit("the game did not reach the select screen")
        for _ in range(120):
            if read("sceneNumber") not in (SCENE_SELECT, None):
                break
            hold(XK_z, lambda: read("sceneNumber") != SCENE_SELECT, 1)
        if not wait(lambda: os.path.exists(out) and os.path.getsize(out) > 0, 120):
            sys.exit("the battle did not start")
    finally:
        if game is not None:
            try:
                os.kill(game, signal.SIGKILL)
            except OSError:
                pass
        if gdb is not None:
            gdb.kill()
            gdb.wait()
        xvfb.terminate()
        xvfb.wait()


if __name__ == "__main__":
    main()
