"""Prints the showing accessible nodes of the application with the given
process id, one a line: role, name, states and screen extents, tab-separated.
States are the letters f (focused), s (selected), a (selectable)."""
import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402


def application(pid):
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        child = desktop.get_child_at_index(i)
        if child is not None and child.get_process_id() == pid:
            return child
    return None


def main():
    root = application(int(sys.argv[1]))
    if root is None:
        return 1
    stack = [root]
    while stack:
        node = stack.pop()
        try:
            states = node.get_state_set()
            if node is not root and not states.contains(Atspi.StateType.SHOWING):
                continue
            flags = "".join(
                letter
                for letter, state in (
                    ("f", Atspi.StateType.FOCUSED),
                    ("s", Atspi.StateType.SELECTED),
                    ("a", Atspi.StateType.SELECTABLE),
                )
                if states.contains(state)
            )
            e = node.get_extents(Atspi.CoordType.SCREEN)
            name = (node.get_name() or "").replace("\t", " ").replace("\n", " ")
            print(f"{node.get_role_name()}\t{name}\t{flags}\t{e.x} {e.y} {e.width} {e.height}")
            children = [node.get_child_at_index(i) for i in range(node.get_child_count())]
        except GLib.Error:
            continue
        stack += [c for c in reversed(children) if c is not None]
    return 0


if __name__ == "__main__":
    sys.exit(main())
