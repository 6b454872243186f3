#!/usr/bin/env python3
"""Home screen against bare references, in one run, under Xvfb with Mesa's software OpenGL.

Runs build/bench/bench_ui in four modes, each --runs times (the median is reported):
  home  the app's window as the app starts it (own data root, nothing listening on the relays)
  bare  an empty Qt Quick window of the same size
  dots  a bare QQuickPaintedItem painting as many dots as the home screen's rain draws, at 30 fps
  tick  a bare window redrawn 30 times a second for one moving dot (the cost of a frame alone)
  earn  the app's window with the earn-time screen open over the home screen
  particles  the earn-time screen's particle field (50 dots) alone in a bare window
  dots50  the painted-dots reference drawing the field's 50 dots
and prints time to first frame, peak RSS and CPU over the measured seconds, with the targets:
first frame <= 1.5 x bare, peak RSS <= bare + 25 MB, CPU <= 0.6 x dots; particles <= dots50.

Usage: bench/ui_bench.py [--build build] [--seconds 10] [--runs 3]
"""
import argparse
import json
import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile
import time


def start_xvfb():
    display = random.randint(100, 400)
    while os.path.exists(f"/tmp/.X11-unix/X{display}") or os.path.exists(f"/tmp/.X{display}-lock"):
        display += 1
    proc = subprocess.Popen(["Xvfb", f":{display}", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    for _ in range(100):
        if os.path.exists(f"/tmp/.X11-unix/X{display}"):
            break
        time.sleep(0.05)
    return proc, f":{display}"


def run_once(binary, display, mode, seconds, extra):
    root = tempfile.mkdtemp(prefix="braskvpn-bench-")
    env = dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM="xcb", LIBGL_ALWAYS_SOFTWARE="1",
               QSG_RHI_BACKEND="opengl", BRASKVPN_ROOT=root)
    env.pop("BRASKVPN_DEPLOYMENT", None)
    try:
        launched = time.monotonic()
        out = subprocess.run([binary, "--mode", mode, "--seconds", str(seconds), "--warmup", "2", *extra],
                             env=env, capture_output=True, text=True, timeout=seconds + 60)
        if out.returncode != 0:
            sys.exit(f"ui_bench: {mode} failed: {out.stderr.strip()[-400:]}")
        report = json.loads(out.stdout.strip().splitlines()[-1])
        report["firstFrameSeconds"] = report["firstFrame"] - launched
        return report
    finally:
        shutil.rmtree(root, ignore_errors=True)


def median(reports, key):
    return statistics.median(r[key] for r in reports)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default="build")
    parser.add_argument("--seconds", type=float, default=10)
    parser.add_argument("--runs", type=int, default=3)
    args = parser.parse_args()
    binary = os.path.join(args.build, "bench", "bench_ui")
    if not os.access(binary, os.X_OK):
        sys.exit(f"ui_bench: build first ({binary} missing)")

    xvfb, display = start_xvfb()
    try:
        results = {}
        results["home"] = [run_once(binary, display, "home", args.seconds, []) for _ in range(args.runs)]
        dots = max(1, round(median(results["home"], "circlesPerFrame")))
        results["dots"] = [run_once(binary, display, "dots", args.seconds, ["--dots", str(dots)])
                           for _ in range(args.runs)]
        for mode in ("bare", "tick", "earn", "particles"):
            results[mode] = [run_once(binary, display, mode, args.seconds, []) for _ in range(args.runs)]
        results["dots50"] = [run_once(binary, display, "dots", args.seconds, ["--dots", "50"])
                             for _ in range(args.runs)]
    finally:
        xvfb.terminate()
        xvfb.wait()

    print(f"{'mode':9} {'first frame':>12} {'peak RSS':>10} {'CPU/' + str(int(args.seconds)) + ' s':>10} {'frames':>7}")
    for mode in ("home", "earn", "bare", "dots", "tick", "particles", "dots50"):
        r = results[mode]
        print(f"{mode:9} {median(r, 'firstFrameSeconds') * 1000:10.0f} ms {median(r, 'peakRssKiB') / 1024:7.1f} MB"
              f" {median(r, 'cpuSeconds'):8.2f} s {median(r, 'frames'):7.0f}")
    home, bare, ref = results["home"], results["bare"], results["dots"]
    ttff = median(home, "firstFrameSeconds") / median(bare, "firstFrameSeconds")
    rss = (median(home, "peakRssKiB") - median(bare, "peakRssKiB")) / 1024
    cpu = median(home, "cpuSeconds") / median(ref, "cpuSeconds")
    print(f"dots drawn by the home screen's rain per frame: {dots}")
    print(f"first frame: {ttff:.2f} x bare (target <= 1.5)  {'ok' if ttff <= 1.5 else 'MISSED'}")
    print(f"peak RSS: bare + {rss:.1f} MB (target <= 25)  {'ok' if rss <= 25 else 'MISSED'}")
    print(f"CPU while animating: {cpu:.2f} x painted dots (target <= 0.6)  {'ok' if cpu <= 0.6 else 'MISSED'}")
    earn = results["earn"]
    print(f"earn-time screen: first frame {median(earn, 'firstFrameSeconds') / median(bare, 'firstFrameSeconds'):.2f} x bare,"
          f" peak RSS bare + {(median(earn, 'peakRssKiB') - median(bare, 'peakRssKiB')) / 1024:.1f} MB,"
          f" CPU {median(earn, 'cpuSeconds') / median(ref, 'cpuSeconds'):.2f} x painted dots")
    field = median(results["particles"], "cpuSeconds") / median(results["dots50"], "cpuSeconds")
    print(f"particle field: {field:.2f} x 50 painted dots (target <= 1)  {'ok' if field <= 1 else 'MISSED'}")


if __name__ == "__main__":
    main()
