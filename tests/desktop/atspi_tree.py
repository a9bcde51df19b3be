#!/usr/bin/env python3
"""Reads a running program's accessible tree over AT-SPI, as a screen reader
does.

    atspi_tree.py PID                 prints "depth<TAB>role<TAB>name" lines
    atspi_tree.py PID --showing       the same for what is on the screen only
    atspi_tree.py PID --click NAME    activates the first object so named
    atspi_tree.py PID --text NAME     prints the text of the first object so named

Waits up to 30 seconds for the program to show up with a window. The pages'
own trees (the web engine's) are left out: they belong to the pages.
"""
import sys
import time

import pyatspi

SKIPPED_ROLES = {"document web", "document frame", "embedded"}


def find_app(pid):
    deadline = time.monotonic() + 30
    while time.monotonic() < deadline:
        for app in pyatspi.Registry.getDesktop(0):
            try:
                if app is not None and app.get_process_id() == pid and app.childCount > 0:
                    return app
            except Exception:  # an application that went away meanwhile
                pass
        time.sleep(0.2)
    return None


def showing(node):
    return node.getState().contains(pyatspi.STATE_SHOWING)


def walk(node, depth=0, only_showing=False):
    # The application itself is never "showing"; its windows are.
    if only_showing and depth > 0 and not showing(node):
        return
    yield depth, node
    if node.getRoleName() in SKIPPED_ROLES or depth > 40:
        return
    for child in node:
        if child is not None:
            yield from walk(child, depth + 1, only_showing)


def main():
    pid = int(sys.argv[1])
    app = find_app(pid)
    if app is None:
        print("no accessible application for process %d" % pid, file=sys.stderr)
        return 1
    if len(sys.argv) == 4 and sys.argv[2] in ("--click", "--text"):
        for _, node in walk(app):
            if node.name != sys.argv[3]:
                continue
            if sys.argv[2] == "--click":
                node.queryAction().doAction(0)
            else:
                print(node.queryText().getText(0, -1))
            return 0
        print("nothing named %s" % sys.argv[3], file=sys.stderr)
        return 1
    only_showing = len(sys.argv) == 3 and sys.argv[2] == "--showing"
    for depth, node in walk(app, only_showing=only_showing):
        print("%d\t%s\t%s" % (depth, node.getRoleName(), node.name))
    return 0


if __name__ == "__main__":
    sys.exit(main())
