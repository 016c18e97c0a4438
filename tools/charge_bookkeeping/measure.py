#!/usr/bin/env python3
"""Measures how much of a guest source file is charge bookkeeping.

  python3 tools/charge_bookkeeping/measure.py FILE...

Prints, for each file and for all of them, the code lines, the bookkeeping
lines among them and their share.

Code lines are the lines that hold anything once comments are taken out
(blank and comment-only lines are not counted).

A code line is bookkeeping when it only lays out, charges, shares or
declares words:
  - every line of a declaration outside the functions (an enum, a struct,
    a constant, a table, a constexpr helper, a static_assert) that touches
    no guest state (no guest register, memory,
    call or chip access) and names words, steps, shares, sites, layouts,
    estimates or charges: the layout machinery;
  - every line of an `int` constant (`constexpr int`): a word count;
  - inside a function, a line whose statements are all charges worked out
    through a layout, declarations of words, or a layout's moves: a charge
    (`g::charge`, `gx::skips`, `gx::step_if`, the loop passes) whose count
    calls a function or reads a member (a share, a step's words with its
    share, a cursor's place, arithmetic on a layout's terms), a cursor's
    moves (`.run`, `.skip`, `.step`, `.step_if`, `.left_out`, `.over`,
    `.take`), a static_assert, an `int` constant, or a local reference to a
    layout (`const x& b = k...;`). A charge of a literal, of a named constant
    or by address (`gx::stretch` and its kin), and a layout's step named
    where the path runs or leaves it (`lay.run("step")`, `lay.skip("step")`,
    `lay.lead("step", 4)`), are the step's own charge, which every routine
    makes, not bookkeeping;
  - the `else {` and `}` lines of a block whose lines are all bookkeeping
    (a decision's other side that only declares its words left out).
A line that also makes a decision, touches guest state or calls a routine
is behaviour, whatever else it holds.
"""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from cpp_text import strip_comments  # noqa: E402

# Guest state: any of the core's or the guest vocabulary's names but the
# charge vocabulary's, and any call form.
CHARGE_VOCABULARY = (r"charge|place|tick|skips|step_if|stretch|exit_stretch|loop_stretch|likely_stretch|loop_pass|"
                     r"pass_end|counted_pass|passes_again|words|step_shares|shares_of|share_out|plain_share|"
                     r"rounded_part|scaled_layout|in_stretch|kMaxSharedSteps|step\b|steps\b|layout|lay_out|laid|"
                     r"step_part|fs\b")
GUEST = re.compile(r"\bgx?::(?!(" + CHARGE_VOCABULARY + r"))\w+|\bcall\w*\s*\(|GUEST_ROUTINE|\bfs::")
LAYOUT_WORD = re.compile(r"(?i)(words|share|step|site|layout|lay\b|laid|estimate|charge|skips|cursor|left)")
CHARGE_CALL = re.compile(
    r"^(g::charge|gx::skips|gx::step_if|gx::stretch|gx::exit_stretch|gx::loop_stretch|gx::likely_stretch|"
    r"gx::loop_pass|gx::pass_end|gx::counted_pass|gx::passes_again|static_assert|"
    r"[A-Za-z_][A-Za-z_0-9]*(\.|::)(run|skip|skips|step|step_if|left_out|over|take|lead|runs)\b)\s*(<[^;]*>)?\s*\(")
LOCAL_ALIAS = re.compile(r"^(const\s+)?(auto|[A-Za-z_:<>0-9]+)\s*&\s*[A-Za-z_0-9]+\s*=\s*k[A-Za-z_0-9]*\s*;$")
INT_CONST = re.compile(r"^(static\s+)?constexpr\s+int\b")


def source_lines(text):
    return strip_comments(text).split("\n")


def statements(line):
    """The line split at its top-level semicolons, braces and else."""
    s = line.strip()
    s = re.sub(r"^\}\s*", "", s)
    s = re.sub(r"^else\b\s*", "", s)
    s = re.sub(r"\{$", "", s).strip()
    parts, depth, cur = [], 0, ""
    for ch in s:
        if ch in "([":
            depth += 1
        elif ch in ")]":
            depth -= 1
        if ch == ";" and depth == 0:
            parts.append(cur.strip())
            cur = ""
        else:
            cur += ch
    if cur.strip():
        parts.append(cur.strip())
    return [p for p in parts if p]


def charge_only(line):
    parts = statements(line)
    if not parts:
        return False
    for p in parts:
        if GUEST.search(p) and not p.startswith("static_assert"):
            return False
        if re.match(r"^(if|for|while|switch|return|case)\b", p):
            return False
        if LOCAL_ALIAS.match(p + ";") or INT_CONST.match(p):
            continue
        m = CHARGE_CALL.match(p)
        if not m or not laid(p, m):
            return False
    return True


def laid(p, m):
    """A charge worked out through a layout: a layout's or cursor's own call,
    or a count that calls a function or reads a member (a share, a step's
    words with its share, a cursor's place); a charge of a literal, a named
    constant or gx::words is plain."""
    args = p[m.end():]
    if m.group(2):
        # A layout's step named where it runs, runs or is left out (its name
        # and at most a count of its own words) is the step's charge; the
        # cursors' moves and any arithmetic on a layout's terms are laying out.
        return not (m.group(3) in ("run", "skip", "lead", "run_if", "skip_all") and
                    re.fullmatch(r'\s*[{]?\s*"[a-z_0-9]+"(\s*,\s*("[a-z_0-9]+"|[0-9]+|[a-z_]+))*\s*[}]?\s*\)\s*', args))
    args = re.sub(r"gx::words\s*\(", "(", args)
    args = re.sub(r"\{\s*\.(multiplies|divides)\s*=", "{", args)
    return bool(re.search(r"[A-Za-z_0-9]\s*\(|[A-Za-z_0-9\)]\.[A-Za-z_]", args))


def top_items(lines):
    """Namespace-level items as (first, last) line ranges; namespace braces
    and preprocessor lines do not open items."""
    items, depth, start, ns_depth = [], 0, None, []
    for k, raw in enumerate(lines):
        s = raw.strip()
        if not s or s.startswith("#"):
            continue
        if depth == len(ns_depth) and start is None:
            if re.match(r"^(namespace\b[^{;]*\{|\}\s*(//.*)?$|extern \"C\"\s*\{)", s) and not s.startswith("namespace") or \
               re.match(r"^namespace\b[^;{]*\{\s*$", s):
                if s.startswith("namespace") or s.startswith("extern"):
                    ns_depth.append(depth)
                    depth += 1
                else:
                    depth -= 1
                    ns_depth.pop()
                continue
            start = k
        for ch in s:
            if ch == "{":
                depth += 1
            elif ch == "}":
                depth -= 1
        if start is not None and depth == len(ns_depth) and (s.endswith(";") or s.endswith("}")):
            items.append((start, k))
            start = None
    if start is not None:
        items.append((start, len(lines) - 1))
    return items


def measure(path):
    lines = source_lines(open(path, encoding="utf-8").read())
    code = [bool(l.strip()) and not l.strip().startswith("#") for l in lines]
    book = [False] * len(lines)
    for a, b in top_items(lines):
        text = "\n".join(lines[a:b + 1])
        first = lines[a].strip()
        head = re.sub(r"^template\s*<[^>]*>\s*", "", " ".join(l.strip() for l in lines[a:b + 1]))
        function = re.match(r"^[A-Za-z_][\w:<>,\s&*]*?\b[A-Za-z_]\w*\s*\([^=;{]*\)\s*(const\s*)?\{", head) and \
            not re.match(r"^(constexpr|consteval|struct|class|enum)\b", head)
        declaration = not function and re.match(r"^(template\b|enum\b|struct\b|class\b|using\b|static_assert\b|constexpr\b|consteval\b|"
                               r"inline constexpr\b|const\b)", first)
        if INT_CONST.match(first) or (declaration and not GUEST.search(text) and LAYOUT_WORD.search(text)):
            for k in range(a, b + 1):
                book[k] = code[k]
            continue
        # A function: its lines one by one, then the blocks that only charge.
        for k in range(a, b + 1):
            if code[k] and charge_only(lines[k]):
                book[k] = True
        stack = []
        for k in range(a, b + 1):
            s = lines[k].strip()
            if not code[k]:
                continue
            closes = s.startswith("}")
            if closes and stack:
                opener = stack.pop()
                inner = [j for j in range(opener + 1, k) if code[j]]
                if inner and all(book[j] for j in inner) and re.match(r"^(\}\s*)?else\s*\{$", lines[opener].strip()):
                    book[opener] = True
                    if s == "}":
                        book[k] = True
            opens = s.count("{") - s.count("}") + (1 if closes else 0)
            if s.endswith("{"):
                stack.append(k)
            elif opens > 0:
                stack.append(k)
    n_code = sum(code)
    n_book = sum(1 for k in range(len(lines)) if code[k] and book[k])
    return n_code, n_book


def main():
    paths = sys.argv[1:]
    if not paths:
        print(__doc__)
        return 2
    tc = tb = 0
    for p in paths:
        c, b = measure(p)
        tc += c
        tb += b
        print(f"{p}: {b} of {c} code lines bookkeeping, {100.0 * b / max(c, 1):.0f} %")
    print(f"all: {tb} of {tc} code lines bookkeeping, {100.0 * tb / max(tc, 1):.0f} %")
    return 0


if __name__ == "__main__":
    sys.exit(main())
