#!/usr/bin/env python3
"""One stop in the editor's window, timed; used by bench/stop.sh.

Opens a script in the editor on an X display of the caller's (Xvfb with a window manager),
starts the run with Ctrl+E, waits until the item is under way, clicks the progress window's stop
button at its place and prints the milliseconds from the click until the run has returned.

The run has returned when the editor's main thread waits in its event loop again: blocked in
poll() with a timeout other than 0, as /proc/<pid>/syscall shows. During a run that thread never
waits like that: it pumps window events with polls that return at once (timeout 0), and Copy,
Delete and DelTree have no other waits. The click is made in this process through xdotool's
library (libxdo), and its time is taken as soon as the button has been let go, which is what the
stop button answers: the start of an xdotool program (30-80 ms on a busy machine) would blur it.

Prints "-" when the item ended before the click could come (the measurement is left out).
Usage: stopwindow.py <program> <script> <watch> <threshold> <finished-check>
  watch, threshold: as in stop.sh (entries of a folder that must cross the threshold, or "-" to
                    wait a moment after the progress window appeared)
  finished-check:   a shell test that is true when the item ran to its end
"""
import ctypes
import os
import signal
import subprocess
import sys
import time

POLL_SYSCALL = {7, 271}  # poll, ppoll (x86-64)


def xdotool(*args):
    result = subprocess.run(["xdotool", *args], capture_output=True, text=True)
    return result.stdout.split() if result.returncode == 0 else []


class Pointer:
    """Clicks through libxdo, in this process: the time a click ends is known to the moment."""

    def __init__(self):
        self._lib = ctypes.CDLL("libxdo.so.3")
        self._lib.xdo_new.restype = ctypes.c_void_p
        self._lib.xdo_new.argtypes = [ctypes.c_char_p]
        self._lib.xdo_click_window.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int]
        self._xdo = self._lib.xdo_new(None)  # the display of DISPLAY
        if not self._xdo:
            raise RuntimeError("no X display for libxdo")

    def click(self):
        """Presses and lets go of the left button where the pointer is."""
        self._lib.xdo_click_window(self._xdo, 0, 1)  # 0: the window under the pointer


def wait_for_window(pid, name, other=None, limit=20.0):
    """A visible window of the process whose title matches, other than `other` (a search by
    title may also give a window whose title merely begins alike)."""
    deadline = time.monotonic() + limit
    while time.monotonic() < deadline:
        found = xdotool("search", "--onlyvisible", "--pid", str(pid), "--name", name)
        found = [window for window in found if window != other]
        if found:
            return found[0]
        time.sleep(0.02)
    return None


def idle_in_event_loop(pid):
    """The main thread sleeps in poll() with a timeout: the editor's event loop, not a pump."""
    try:
        with open(f"/proc/{pid}/syscall") as f:
            fields = f.read().split()
        with open(f"/proc/{pid}/stat") as f:
            state = f.read().rsplit(")", 1)[1].split()[0]
    except OSError:
        return False
    if state != "S" or not fields or not fields[0].isdigit() or int(fields[0]) not in POLL_SYSCALL:
        return False
    timeout = int(fields[3], 16)
    if int(fields[0]) == 271:  # ppoll: a pointer to the timeout, non-zero when there is one
        return True
    return timeout != 0


def count(watch):
    try:
        return len(os.listdir(watch)) if os.path.isdir(watch) else 0
    except OSError:
        return 0


def main():
    program, script, watch, threshold, finished = sys.argv[1:6]
    editor = subprocess.Popen([program, "-edit", script], stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL)
    try:
        main_window = wait_for_window(editor.pid, "^Tasklane - ")
        if main_window is None:
            print("no main window", file=sys.stderr)
            return 1
        xdotool("windowactivate", "--sync", main_window)
        xdotool("key", "--clearmodifiers", "ctrl+e")
        progress = wait_for_window(editor.pid, "^Tasklane$", other=main_window)
        if progress is None:
            print("no progress window", file=sys.stderr)
            return 1
        if watch == "-":
            time.sleep(0.3)
        else:
            limit = int(threshold)
            while (count(watch) < limit) if limit >= 0 else (count(watch) > -limit):
                time.sleep(0.002)
        pointer = Pointer()
        xdotool("mousemove", "--window", progress, "504", "22")
        pointer.click()
        start = time.monotonic()
        while not idle_in_event_loop(editor.pid):
            time.sleep(0.0005)
        elapsed = (time.monotonic() - start) * 1000
        ended = subprocess.run(["bash", "-c", finished]).returncode == 0
        print("-" if ended else "%.1f" % elapsed)
        return 0
    finally:
        editor.send_signal(signal.SIGKILL)
        editor.wait()


if __name__ == "__main__":
    sys.exit(main())
