#!/usr/bin/python3
"""What a screen reader does, on the desktop's accessibility bus alone: finds a control of the
program by its name and role and acts on it. Run by the journeys under the system's python3, the
one that has pyatspi (python3-pyatspi).

    screen_reader.py PID find NAME ROLE          prints the control's states, or fails
    screen_reader.py PID act NAME ROLE           does its press (or first) action
    screen_reader.py PID type NAME ROLE TEXT     puts TEXT into the field through its editable
                                                 text and presses Return in it
Roles are the bus's names ("push button", "text", "list item", "page tab"). Only what shows is
looked at. Exit 0 when done, 1 when the control is not there or refuses.
"""

import sys
import time

import pyatspi


def application(pid):
    for app in pyatspi.Registry.getDesktop(0):
        try:
            if app is not None and app.get_process_id() == pid:
                return app
        except Exception:
            continue
    return None


def showing(node):
    try:
        return pyatspi.STATE_SHOWING in node.getState().getStates()
    except Exception:
        return False


def find(root, name, role):
    """Depth first, through what shows; the focused match first when there are several."""
    found = []
    stack = [(root, 0)]
    while stack:
        node, depth = stack.pop()
        try:
            if node.name == name and node.getRoleName() == role and showing(node):
                found.append(node)
            count = node.childCount
        except Exception:
            continue
        if depth < 60 and (depth < 2 or showing(node)):
            for index in reversed(range(count)):
                try:
                    stack.append((node.getChildAtIndex(index), depth + 1))
                except Exception:
                    pass
    focused = [node for node in found if pyatspi.STATE_FOCUSED in node.getState().getStates()]
    return (focused or found or [None])[0]


def press(node):
    action = node.queryAction()
    names = [action.getName(index).lower() for index in range(action.nActions)]
    for wanted in ("press", "click", "activate"):
        if wanted in names:
            return action.doAction(names.index(wanted))
    return action.nActions > 0 and action.doAction(0)


def main(arguments):
    pid, verb, name, role = int(arguments[0]), arguments[1], arguments[2], arguments[3]
    deadline = time.monotonic() + 20
    node = None
    while node is None and time.monotonic() < deadline:
        app = application(pid)
        node = find(app, name, role) if app is not None else None
        if node is None:
            time.sleep(0.5)
    if node is None:
        print(f"no {role} named {name!r} shows", file=sys.stderr)
        return 1
    states = [pyatspi.stateToString(state) for state in node.getState().getStates()]
    if verb == "find":
        print(" ".join(states))
        return 0
    if verb == "act":
        press(node)
        return 0
    if verb == "type":
        node.queryComponent().grabFocus()
        node.queryEditableText().setTextContents(arguments[4])
        time.sleep(0.3)
        pyatspi.Registry.generateKeyboardEvent(0xff0d, None, pyatspi.KEY_SYM)  # Return
        return 0
    print(f"unknown verb {verb}", file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
