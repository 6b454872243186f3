#!/usr/bin/env python3
"""A long connected run: resident memory of the app, the VPN service and the tunnel extension.

Starts, all under a private data root and a private Xvfb display (Mesa software OpenGL): the relay
fixture on two loopback addresses of its own, then the app's window (build/bench/bench_ui --mode home)
with enough credit, which connects one second after its first frame. Samples VmRSS of the three
processes every --interval seconds and reports, per process, the RSS after the warm-up, at the end,
the drift between them and the largest value. Everything it started is stopped when it ends.

Usage: bench/soak.py [--build build] [--minutes 60] [--warmup-minutes 5] [--interval 10] [--csv file]
"""
import argparse
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

from ui_bench import start_xvfb

HOSTS = ("127.0.77.1", "127.0.77.2")


def rss_kib(pid):
    try:
        with open(f"/proc/{pid}/status") as status:
            for line in status:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return None


def name_of(pid):
    try:
        with open(f"/proc/{pid}/comm") as comm:
            return comm.read().strip()
    except OSError:
        return ""


def children(pid):
    found = []
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/stat") as stat:
                    fields = stat.read().rsplit(")", 1)[1].split()
                if int(fields[1]) == pid:
                    found.append(int(entry))
            except (OSError, IndexError, ValueError):
                pass
    return found


def service_pid(root):
    try:
        with open(os.path.join(root, "run", "vpnd.pid")) as f:
            pid = int(f.read().strip())
    except (OSError, ValueError):
        return None
    return pid if name_of(pid).startswith("braskvpn-vpnd") else None


def stop(proc, sig=signal.SIGTERM):
    if proc and proc.poll() is None:
        proc.send_signal(sig)
        try:
            proc.wait(10)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default="build")
    parser.add_argument("--minutes", type=float, default=60)
    parser.add_argument("--warmup-minutes", type=float, default=5)
    parser.add_argument("--interval", type=float, default=10)
    parser.add_argument("--csv", help="write every sample to this file")
    args = parser.parse_args()
    app = os.path.join(args.build, "bench", "bench_ui")
    fixture = os.path.join(args.build, "tools", "relay-fixture")
    for binary in (app, fixture):
        if not os.access(binary, os.X_OK):
            sys.exit(f"soak: build first ({binary} missing)")
    source = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "deploy", "demo-deployment.json")

    root = tempfile.mkdtemp(prefix="braskvpn-soak-")
    os.chmod(root, 0o700)
    with open(source) as f:
        deployment = json.load(f)
    deployment.update(relay_host_a=HOSTS[0], relay_host_b=HOSTS[1], web_server_host="127.0.77.3:9443")
    deployment_file = os.path.join(root, "deployment.json")
    with open(deployment_file, "w") as f:
        json.dump(deployment, f)

    xvfb, display = start_xvfb()
    env = dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM="xcb", LIBGL_ALWAYS_SOFTWARE="1",
               QSG_RHI_BACKEND="opengl", BRASKVPN_ROOT=root, BRASKVPN_DEPLOYMENT=deployment_file,
               XDG_CACHE_HOME=os.path.join(root, "cache"))
    relays = app_proc = None
    samples = []
    try:
        relays = subprocess.Popen([fixture, *HOSTS], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(0.5)
        if relays.poll() is not None:
            sys.exit("soak: the relay fixture did not start")
        seconds = args.minutes * 60
        credit = min(86400, seconds + 600)
        app_proc = subprocess.Popen([app, "--mode", "home", "--connect", "--credit", str(credit),
                                     "--warmup", "0", "--seconds", str(seconds)], env=env,
                                    stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        started = time.monotonic()
        while app_proc.poll() is None and time.monotonic() - started < seconds:
            vpnd = service_pid(root)
            tunnels = [p for p in children(vpnd) if name_of(p).startswith("braskvpn-tunn")] if vpnd else []
            sample = {"t": time.monotonic() - started, "app": rss_kib(app_proc.pid),
                      "service": rss_kib(vpnd) if vpnd else None,
                      "tunnel": rss_kib(tunnels[0]) if tunnels else None}
            samples.append(sample)
            time.sleep(args.interval)
        if app_proc.poll() is not None and time.monotonic() - started < seconds - args.interval:
            sys.exit(f"soak: the app ended early: {app_proc.stderr.read()[-400:]}")
    finally:
        stop(app_proc)
        vpnd = service_pid(root)
        if vpnd:
            os.kill(vpnd, signal.SIGTERM)  # its tunnel ends with it
            for _ in range(50):
                if not name_of(vpnd):
                    break
                time.sleep(0.1)
        stop(relays)
        stop(xvfb)
        shutil.rmtree(root, ignore_errors=True)

    if args.csv:
        with open(args.csv, "w") as f:
            f.write("seconds,app_kib,service_kib,tunnel_kib\n")
            for s in samples:
                f.write(f"{s['t']:.0f},{s['app'] or ''},{s['service'] or ''},{s['tunnel'] or ''}\n")
    warm = args.warmup_minutes * 60
    print(f"soak: {args.minutes:g} min connected, samples every {args.interval:g} s, drift counted after "
          f"{args.warmup_minutes:g} min")
    print(f"{'process':8} {'after warm-up':>14} {'end':>10} {'drift':>10} {'peak':>10}")
    failed = False
    for key in ("app", "service", "tunnel"):
        values = [(s["t"], s[key]) for s in samples if s[key] is not None]
        after = [v for t, v in values if t >= warm]
        if not after:
            print(f"{key:8} no samples after the warm-up")
            failed = True
            continue
        drift = (after[-1] - after[0]) / 1024
        print(f"{key:8} {after[0] / 1024:11.1f} MB {after[-1] / 1024:7.1f} MB {drift:+7.2f} MB "
              f"{max(v for _, v in values) / 1024:7.1f} MB")
    if failed:
        sys.exit(1)


if __name__ == "__main__":
    main()
