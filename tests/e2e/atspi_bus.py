# SPDX-License-Identifier: GPL-3.0-or-later
"""What the AT-SPI clients of the end-to-end tests share (atspi-client.py,
atspi-play.py): the French message of a fault, waiting while the bus's events
are handled, and finding the game and its parts in the accessible tree."""

import re
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

STATUS = re.compile(r"^Votre score est de : (\d+) - Il reste (-?\d+) bombes\.$")


def fail(message):
    print("ÉCHEC : " + message, file=sys.stderr)
    sys.exit(1)


def wait_for(what, timeout):
    """Polls what() while the bus's events are handled; gives its first true value."""
    end = time.monotonic() + timeout
    context = GLib.MainContext.default()
    while time.monotonic() < end:
        while context.iteration(False):
            pass
        value = what()
        if value:
            return value
        time.sleep(0.05)
    return None


def children(node):
    return [node.get_child_at_index(i) for i in range(node.get_child_count())]


def find(node, test, depth=0):
    """The first node under node (itself included) for which test holds; the
    cells of a table are not searched, nor a node that went away while it
    was asked."""
    try:
        if test(node):
            return node
    except GLib.Error:
        return None
    if depth > 9:
        return None
    if node.get_role() == Atspi.Role.TABLE:
        count = node.get_child_count()
        cells = node.get_n_rows() * node.get_n_columns()
        kids = [node.get_child_at_index(i) for i in range(cells, count)] if count > cells else []
    else:
        kids = children(node)
    for child in kids:
        if child is None:
            continue
        found = find(child, test, depth + 1)
        if found:
            return found
    return None


def game_application():
    """The game's application on the desktop, or None."""
    for app in children(Atspi.get_desktop(0)):
        if app and app.get_name() == "Vorandel":
            return app
    return None
