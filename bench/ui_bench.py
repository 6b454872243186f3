#!/usr/bin/env python3
"""The app's screens against bare references, under Xvfb with Mesa's software OpenGL.

Every mode below is one command line of build/bench/bench_ui. The modes run in --rounds rounds, each
round in a fresh random order, so a slow patch of the machine hits every mode alike; each figure is a
ratio (or difference) between two modes of the same round, reported as min / median / max.

  home       the app's window as the app starts it (own data root, nothing listening on the relays)
  connected  the home screen over a home model frozen in the connected state
  bare       an empty Qt Quick window of the same size
  dots       a bare QQuickPaintedItem painting as many dots as the home screen's rain draws, at 30 fps
  tick       a bare window redrawn 30 times a second for one moving dot (the cost of a frame alone)
  rain       the home screen's rain alone on a black window (where the home screen's CPU goes)
  earn       the app's window with the earn-time screen open over the home screen
  settings   the app's window with the settings screen open over the home screen
  picker     the app's window with the language picker open over the settings screen
  gate       the app's window with the update gate over the home screen (a loopback web server asks for
             a newer version), measured once the gate has faded in
  particles  the earn-time screen's particle field (50 dots) alone in a bare window
  dots50     the painted-dots reference drawing the field's 50 dots

Warm runs share one Mesa shader cache and Qt pipeline cache (filled by a first run of every mode);
cold runs of the first-frame modes start with both empty. With --callgrind, the instructions from
launch to the first frame are counted once per first-frame mode (valgrind must be installed; it is a
benchmark tool, not a project dependency).

Usage: bench/ui_bench.py [--build build] [--seconds 10] [--rounds 5] [--callgrind] [--only home,bare,...]
"""
import argparse
import json
import os
import random
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

# name: (bench_ui arguments, what it is). "{dots}" is replaced by the rain's dots per frame.
MODES = {
    "home": (["--mode", "home"], "home screen, disconnected"),
    "connected": (["--mode", "connected"], "home screen, connected"),
    "bare": (["--mode", "bare"], "bare Qt Quick window"),
    "dots": (["--mode", "dots", "--dots", "{dots}"], "QQuickPaintedItem, rain's dots at 30 fps"),
    "tick": (["--mode", "tick"], "bare window redrawn 30 times a second"),
    "rain": (["--mode", "rain"], "the home screen's rain alone"),
    "earn": (["--mode", "earn"], "earn-time screen over the home screen"),
    "settings": (["--mode", "settings"], "settings screen over the home screen"),
    "picker": (["--mode", "picker"], "language picker over the settings screen"),
    "gate": (["--mode", "gate"], "update gate over the home screen"),
    "particles": (["--mode", "particles"], "the earn-time screen's particle field alone"),
    "dots50": (["--mode", "dots", "--dots", "50"], "QQuickPaintedItem, 50 dots at 30 fps"),
}

# The figures and their targets: (mode, measure, reference mode, limit). "firstFrame" and "cpu" are
# ratios to the reference, "rss" is MB over it.
TARGETS = [
    ("home", "firstFrame", "bare", 1.25),
    ("home", "rss", "bare", 25),
    ("home", "cpu", "dots", 0.6),
    ("connected", "rss", "bare", 25),
    ("connected", "cpu", "dots", 0.6),
    ("earn", "rss", "bare", 25),
    ("earn", "cpu", "dots", 0.6),
    ("settings", "rss", "bare", 25),
    ("settings", "cpu", "dots", 0.6),
    ("picker", "rss", "bare", 25),
    ("picker", "cpu", "dots", 0.6),
    ("gate", "rss", "bare", 25),
    ("gate", "cpu", "home", 1.0),
    ("particles", "cpu", "dots50", 1.0),
]

# Modes whose first frame is compared, warm and cold.
FIRST_FRAME_MODES = sorted({m for m, measure, ref, _ in TARGETS if measure == "firstFrame"} |
                           {ref for m, measure, ref, _ in TARGETS if measure == "firstFrame"})


def start_xvfb():
    reader, writer = os.pipe()
    proc = subprocess.Popen(["Xvfb", "-displayfd", str(writer), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, pass_fds=(writer,))
    os.close(writer)
    with os.fdopen(reader) as pipe:
        display = pipe.readline().strip()
    if not display:
        proc.kill()
        sys.exit("ui_bench: Xvfb did not start")
    return proc, f":{display}"


def environment(display, cache):
    env = dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM="xcb", LIBGL_ALWAYS_SOFTWARE="1",
               QSG_RHI_BACKEND="opengl", XDG_CACHE_HOME=cache, MESA_SHADER_CACHE_DIR=os.path.join(cache, "mesa"))
    env.pop("BRASKVPN_DEPLOYMENT", None)
    return env


def command(binary, mode, dots):
    return [binary] + [a.replace("{dots}", str(dots)) for a in MODES[mode][0]]


def run_once(binary, env, mode, dots, seconds, warmup=2):
    root = tempfile.mkdtemp(prefix="braskvpn-bench-")
    try:
        launched = time.monotonic()
        out = subprocess.run(command(binary, mode, dots) + ["--seconds", str(seconds), "--warmup", str(warmup)],
                             env=dict(env, BRASKVPN_ROOT=root), capture_output=True, text=True,
                             timeout=seconds + warmup + 120)
        if out.returncode != 0:
            sys.exit(f"ui_bench: {mode} failed: {out.stderr.strip()[-400:]}")
        report = json.loads(out.stdout.strip().splitlines()[-1])
        report["firstFrameSeconds"] = report["firstFrame"] - launched
        return report
    finally:
        shutil.rmtree(root, ignore_errors=True)


def instructions_to_first_frame(binary, env, mode, dots):
    """Instructions (callgrind's Ir, every thread) from launch to the first frame."""
    root = tempfile.mkdtemp(prefix="braskvpn-bench-")
    try:
        out_file = os.path.join(root, "callgrind.out")
        out = subprocess.run(["valgrind", "--tool=callgrind", f"--callgrind-out-file={out_file}",
                              *command(binary, mode, dots), "--first-frame-only"],
                             env=dict(env, BRASKVPN_ROOT=root), capture_output=True, text=True, timeout=900)
        # Qt's render loop set-up forks a short-lived child, which callgrind reports too (with the
        # counts it inherited): the parent is the larger.
        found = [int(n) for n in re.findall(r"Collected : (\d+)", out.stderr)]
        if not found:
            sys.exit(f"ui_bench: callgrind of {mode} failed: {out.stderr.strip()[-400:]}")
        return max(found)
    finally:
        shutil.rmtree(root, ignore_errors=True)


def measure(report, key):
    if key == "firstFrame":
        return report["firstFrameSeconds"]
    if key == "rss":
        return report["peakRssKiB"] / 1024
    return report["cpuSeconds"]


def paired(rounds, mode, key, ref):
    values = []
    for r in rounds:
        if mode in r and ref in r:
            a, b = measure(r[mode], key), measure(r[ref], key)
            values.append(a - b if key == "rss" else a / b if b > 0 else float("inf"))
    return values


def spread(values, fmt="{:.2f}"):
    if not values:
        return "-"
    return " / ".join(fmt.format(v) for v in (min(values), statistics.median(values), max(values)))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default="build")
    parser.add_argument("--seconds", type=float, default=10)
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--callgrind", action="store_true", help="count instructions to the first frame")
    parser.add_argument("--only", help="comma-separated modes (default: all)")
    args = parser.parse_args()
    binary = os.path.join(args.build, "bench", "bench_ui")
    if not os.access(binary, os.X_OK):
        sys.exit(f"ui_bench: build first ({binary} missing)")
    if args.callgrind and not shutil.which("valgrind"):
        sys.exit("ui_bench: --callgrind needs valgrind (apt-get install valgrind)")
    modes = [m for m in MODES if not args.only or m in args.only.split(",")]

    xvfb, display = start_xvfb()
    warm_cache = tempfile.mkdtemp(prefix="braskvpn-bench-cache-")
    try:
        warm = environment(display, warm_cache)
        # Fills the warm caches, and tells how many dots the rain draws per frame.
        calibration = run_once(binary, warm, "home", 1, 3)
        dots = max(1, round(calibration.get("circlesPerFrame", 200)))
        for mode in modes:
            if mode != "home":
                run_once(binary, warm, mode, dots, 0.5, warmup=0)

        rounds, cold_rounds = [], []
        for n in range(args.rounds):
            order = modes[:]
            random.shuffle(order)
            rounds.append({mode: run_once(binary, warm, mode, dots, args.seconds) for mode in order})
            cold = {}
            for mode in random.sample(FIRST_FRAME_MODES, len(FIRST_FRAME_MODES)):
                if mode in modes:
                    cache = tempfile.mkdtemp(prefix="braskvpn-bench-cold-")
                    try:
                        cold[mode] = run_once(binary, environment(display, cache), mode, dots, 0.5, warmup=0)
                    finally:
                        shutil.rmtree(cache, ignore_errors=True)
            cold_rounds.append(cold)
            print(f"round {n + 1}/{args.rounds}: {', '.join(order)}", file=sys.stderr)

        instructions = {}
        if args.callgrind:
            for mode in FIRST_FRAME_MODES:
                if mode in modes:
                    instructions[mode] = instructions_to_first_frame(binary, warm, mode, dots)
    finally:
        xvfb.terminate()
        xvfb.wait()
        shutil.rmtree(warm_cache, ignore_errors=True)

    print(f"{args.rounds} rounds of {args.seconds:g} s, shuffled; the rain drew {dots} dots per frame.")
    print(f"{'mode':10} {'first frame':>12} {'cold':>9} {'peak RSS':>10} {'CPU/' + f'{args.seconds:g}' + ' s':>9} "
          f"{'frames/s':>8}  (medians)")
    for mode in modes:
        runs = [r[mode] for r in rounds]
        colds = [r[mode] for r in cold_rounds if mode in r]
        cold = f"{statistics.median(measure(c, 'firstFrame') for c in colds) * 1000:6.0f} ms" if colds else "-"
        print(f"{mode:10} {statistics.median(measure(r, 'firstFrame') for r in runs) * 1000:9.0f} ms {cold:>9}"
              f" {statistics.median(measure(r, 'rss') for r in runs):7.1f} MB"
              f" {statistics.median(measure(r, 'cpu') for r in runs):7.2f} s"
              f" {statistics.median(r['frames'] for r in runs) / args.seconds:8.1f}")

    print("\nfigure (min / median / max of the rounds' paired values)")
    for mode, key, ref, limit in TARGETS:
        if mode not in modes or ref not in modes:
            continue
        values = paired(rounds, mode, key, ref)
        unit = "MB over" if key == "rss" else "x"
        verdict = "ok" if statistics.median(values) <= limit else "MISSED"
        print(f"{mode:10} {key:10} {spread(values, '{:.1f}' if key == 'rss' else '{:.2f}'):>20} {unit} {ref}"
              f"  (target <= {limit:g})  {verdict}")
        if key == "firstFrame":
            cold = paired(cold_rounds, mode, key, ref)
            print(f"{mode:10} {'cold':10} {spread(cold):>20} x {ref} (caches emptied)")
    for mode, ref in (("home", "bare"),):
        if mode in instructions and ref in instructions:
            a, b = instructions[mode], instructions[ref]
            print(f"{mode:10} {'instr.':10} {a / 1e6:8.0f} M / {b / 1e6:.0f} M = {a / b:.2f} x {ref} "
                  f"(callgrind, launch to first frame; target <= 1.25)")


if __name__ == "__main__":
    main()
