#!/usr/bin/env python3
"""A Tk window with a button and an entry, for the background input tests.

Tk widgets are X subwindows and the toolkit has no accessibility tree, so
whatever reaches it came as X events. It prints, one per line:
  "button X Y" and "entry X Y"  the middle of each widget in root pixels
  "ready"                       once both are placed
  "pressed N"                   after the N-th press of the button
  "left button"                 when the real pointer leaves the button
  "entry TEXT"                  whenever the entry's text changes
"""

import sys
import tkinter as tk


def say(line):
    print(line, flush=True)


root = tk.Tk(className="NoravelTk")
root.title("Tk target")
root.geometry("+200+200")
presses = 0


def pressed():
    global presses
    presses += 1
    say(f"pressed {presses}")


button = tk.Button(root, text="Press Me", command=pressed, width=12)
button.pack(padx=20, pady=20)
button.bind("<Leave>", lambda event: None if event.send_event else say("left button"), add="+")
text = tk.StringVar()
text.trace_add("write", lambda *_: say(f"entry {text.get()}"))
entry = tk.Entry(root, textvariable=text, width=20)
entry.pack(padx=20, pady=20)


def middle(widget):
    return (widget.winfo_rootx() + widget.winfo_width() // 2,
            widget.winfo_rooty() + widget.winfo_height() // 2)


def placed():
    root.update_idletasks()
    for name, widget in (("button", button), ("entry", entry)):
        x, y = middle(widget)
        say(f"{name} {x} {y}")
    say("ready")


root.wait_visibility(entry)
root.after_idle(placed)
root.mainloop()
sys.exit(0)
