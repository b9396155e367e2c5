"""The running program as a screen reader finds it through AT-SPI.

  accessible_tree.py check TABLE BILDER  each row of the controls' table is in
                                         the tree with its role, name and value,
                                         and every focusable control has a name
  accessible_tree.py focus               the focused control: "role<TAB>name"
  accessible_tree.py focusable           the settings window's controls that take
                                         the focus, one "role<TAB>name" a line
  accessible_tree.py has ROLE NAME       true when the program shows such an object
  accessible_tree.py has_value ROLE NAME VALUE   ... with that value
  accessible_tree.py dump                the program's tree, for a look
"""
import sys

import pyatspi

# Qt's roles as its AT-SPI bridge hands them on.
ATSPI_ROLES = {
    "StaticText": "label",
    "EditableText": "text",
    "Button": "push button",
    "CheckBox": "check box",
    "SpinBox": "spin button",
    "Tree": "tree",
}


def program():
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is not None and any(w is not None and w.name.startswith("Kelvanor") for w in app):
            return app
    sys.exit("the program is not in the accessible tree")


def settings_window():
    for window in program():
        if window is not None and window.name == "Kelvanor - Settings":
            return window
    sys.exit("no settings window in the accessible tree")


def takes_focus(node):
    states = node.getState()
    return states.contains(pyatspi.STATE_FOCUSABLE) and states.contains(pyatspi.STATE_SHOWING)


def focusable_controls():
    """The window's focusable controls; a list's rows belong to the list."""
    return [node for node in settings_window() if node is not None and takes_focus(node)]


def walk(node, depth=0):
    yield node, depth
    for child in node:
        if child is not None:
            yield from walk(child, depth + 1)


def value(node):
    """The value a screen reader reads: a number's, else the text's."""
    try:
        number = node.queryValue().currentValue
        return str(int(number)) if number == int(number) else str(number)
    except NotImplementedError:
        pass
    try:
        text = node.queryText()
        return text.getText(0, text.characterCount)
    except NotImplementedError:
        return None


def read_table(path, bilder):
    rows = []
    with open(path, encoding="utf-8") as table:
        for line in table.read().splitlines():
            if not line or line.startswith("#"):
                continue
            control, role, name, expected = line.split("\t")
            rows.append((control, ATSPI_ROLES[role], name, None if expected == "-" else expected.replace("{Bilder}", bilder)))
    return rows


def check(table, bilder):
    nodes = [node for node, _ in walk(program())]
    faults = []
    for control, role, name, expected in read_table(table, bilder):
        found = [node for node in nodes if node.getRoleName() == role and node.name == name]
        if len(found) != 1:
            faults.append(f"{control}: {len(found)} objects of role '{role}' named '{name}'")
        elif expected is not None and value(found[0]) != expected:
            faults.append(f"{control}: value '{value(found[0])}', not '{expected}'")
    for node in focusable_controls():
        if not node.name:
            faults.append(f"a focusable {node.getRoleName()} without a name")
    for fault in faults:
        print(fault)
    return not faults


def focused():
    for node, _ in walk(program()):
        # The list's current row carries the focus too; the list is named first.
        if node.getState().contains(pyatspi.STATE_FOCUSED):
            return f"{node.getRoleName()}\t{node.name}"
    return ""


def main(args):
    if args[:1] == ["check"] and len(args) == 3:
        return 0 if check(args[1], args[2]) else 1
    if args == ["focus"]:
        print(focused())
        return 0
    if args == ["focusable"]:
        for node in focusable_controls():
            print(f"{node.getRoleName()}\t{node.name}")
        return 0
    if args[:1] == ["has"] and len(args) == 3:
        return 0 if any(n.getRoleName() == args[1] and n.name == args[2] for n, _ in walk(program())) else 1
    if args[:1] == ["has_value"] and len(args) == 4:
        return 0 if any(n.getRoleName() == args[1] and n.name == args[2] and value(n) == args[3]
                        for n, _ in walk(program())) else 1
    if args == ["dump"]:
        for node, depth in walk(program()):
            print(f"{'  ' * depth}{node.getRoleName()} '{node.name}' value={value(node)!r}")
        return 0
    sys.exit(__doc__)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
