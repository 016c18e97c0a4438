#!/usr/bin/env python3
"""Finds guest routines that charge, before their first decision, more words
than the code they run there can take: words of later steps charged where
every path passes, so that a path that leaves early pays for steps it never
runs.

  python3 tools/entry_lumps/entry_lumps.py [--bound N] [--check FILE]

Reads every routine body (`GUEST_ROUTINE(...) { ... }`) and every function
that opens a stack frame (`gx::frame`) under guest/, outside the tests. A
routine whose body is one call of a function of its own file (a family's
shared step function: `GUEST_ROUTINE(...) { hit_test(...); }`) is read in
that function's body, frame or none, and listed by its own start: the
function charges for each routine that runs it. From
the body's first line it follows the code to its first decision (an `if`, a
loop, a `switch`, a `return`, a step run or left out by a decision:
`step_if`, `run_if`, `skips`, `skip`, a loop pass; a choice of values inside
an expression, `?:`, `&&` or `||`, is counted with both its sides, which
meet again before the next statement); the calls of
the form `if (!g::call(...)) return;` are calls, not decisions. Of the code
before it, it adds up:
  - the charges by count (`g::charge(EXPR)`, the expression worked out with
    the file's and its folder's header's `constexpr` integers and the
    body's own `const` integers defined before it; a choice of counts,
    `c ? a : b`, taken at its larger side, the count of the path that runs
    it), and a frame
    opened with `gx::charged` (its sp move and ra store) with its keeps;
  - the words that code can run: the frame's own (the sp move, the ra store,
    one for each register kept), two for each guest load or store (`g::rd*`,
    `g::wr*`, `gx::arg*`: a global's address takes its upper half and the
    access), one for each register it sets or reads (`g::r`, `g::f`: a move) and
    each product, quotient or their register's read (`g::mult`, `g::lo`, ...),
    four for each call of a host helper (a short step of loads and address
    arithmetic the helper stands for), and the call moves of `gx::call*`.
What is charged before a call at a site its description gives (the table of
given sites, guest/testing/call_sites.cpp), reached before the first
decision, is held by the lump check against that site and is not counted.
A routine that reaches a decision, some path of which leaves out more words
than the bound (it declares them left out, itself or in a function of its
file or folder that it calls, or returns before its end otherwise than by
an unwind), and whose charge before its first decision exceeds those words by
more than the bound (8 words by default: the address arithmetic and constants of
a straight prelude that the code does not spell out as accesses) is listed
with its charge, its words and where it stands. Routines charged by address
(`gx::stretch` and its kin) are not read: their charges are their
addresses'. Charges through a layout (`gx::laid`) are shared out over their
steps and are not counted.

And, anywhere in such a body, a charge that names the words no step's
estimate names as one count (`kUnnamed`, `missing`, `kShortfall`: the words
the steps leave of the range) charges them all at that one step, whatever
paths leave it: each such charge is listed too. Shared out over the steps
(`gx::lay_out`), they are charged by the steps that run them.

With --check FILE, the routines found are compared with FILE (one start
address a line in hex, `#` comments): the scan fails where it finds one the
file does not list or the file lists one it no longer finds.
"""
import argparse
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from cpp_text import strip_comments  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

DECISION_WORDS = {"if", "for", "while", "do", "switch", "return", "case", "goto"}
DECISION_CALLS = re.compile(r"(?:\.|::)(step_if|run_if|skips|skip|skip_all|loop_pass|pass_end|counted_pass|loop|"
                            r"delay_loop|stretch|exit_stretch|loop_stretch)\s*$")
UNWIND_CALL = re.compile(r"^\s*!\s*(?:g|gx)::(?:call\w*|jump|call_ptr)\s*\(")


def strip(text):
    """Comments and the contents of literals taken out, lines kept."""
    return strip_comments(text, keep_literals=False)


def match_close(text, i, open_ch, close_ch):
    """The index of the bracket that closes the one at i."""
    depth = 0
    for k in range(i, len(text)):
        if text[k] == open_ch:
            depth += 1
        elif text[k] == close_ch:
            depth -= 1
            if depth == 0:
                return k
    return len(text) - 1


def split_top(s, sep=","):
    parts, depth, cur = [], 0, ""
    for ch in s:
        if ch in "([{":
            depth += 1
        elif ch in ")]}":
            depth -= 1
        if ch == sep and depth == 0:
            parts.append(cur)
            cur = ""
        else:
            cur += ch
    parts.append(cur)
    return parts


CONST = re.compile(r"\bconstexpr\s+(?:static\s+)?(?:int|s32|u32|unsigned|s16|u16)\s+([^;]*);")


def constants(texts):
    """The constexpr integers the texts define, worked out where they can be."""
    raw = {}
    for t in texts:
        for m in CONST.finditer(t):
            for d in split_top(m.group(1)):
                if "=" in d and "(" not in d.split("=", 1)[0]:
                    name, expr = d.split("=", 1)
                    name = name.strip()
                    if re.fullmatch(r"[A-Za-z_]\w*", name):
                        raw[name] = expr.strip()
    values = {}
    for _ in range(8):
        for name, expr in raw.items():
            if name not in values:
                v = evaluate(expr, values)
                if v is not None:
                    values[name] = v
    return values


def top_choice(expr):
    """(condition, then, else) of a choice at the expression's top level, or None."""
    depth, q = 0, None
    for k, ch in enumerate(expr):
        if ch in "([{":
            depth += 1
        elif ch in ")]}":
            depth -= 1
        elif depth == 0 and ch == "?" and q is None:
            q = k
        elif depth == 0 and ch == ":" and q is not None and expr[k - 1:k + 1] != "::" and expr[k:k + 2] != "::":
            return expr[:q], expr[q + 1:k], expr[k + 1:]
    return None


def evaluate(expr, values):
    choice = top_choice(expr)
    if choice:
        sides = [evaluate(x, values) for x in choice[1:]]
        return None if None in sides else max(sides)
    e = re.sub(r"\b(0[xX][0-9A-Fa-f]+|\d+)[uU]?[lL]*\b", r"\1", expr)
    e = re.sub(r"\b(?:gx::)?words\s*\(", "_words(", e)
    e = re.sub(r"\b(?:s32|u32|int)\s*\(", "(", e)
    names = set(re.findall(r"[A-Za-z_]\w*", e)) - {"_words"}
    if any(n not in values for n in names):
        return None
    if re.search(r"[^\w\s+\-*/%()<>,&|]", e):
        return None
    try:
        v = eval(e.replace("/", "//"), {"__builtins__": {}}, dict(values, _words=lambda a, b: (b + 4 - a) // 4))
    except Exception:
        return None
    return v if isinstance(v, int) else None


FORWARD = re.compile(r"^\s*([a-z_]\w*)\s*\([^;]*\)\s*;\s*$", re.S)


def function_body(text, name):
    """(start, end) of the body of the file's own function `name`, or None."""
    for m in re.finditer(r"(?:^|\n)[\w:<>&* ]*?\b" + name + r"\s*\(", text):
        p = m.end() - 1
        q = match_close(text, p, "(", ")")
        after = re.match(r"\s*(?:const\s*)?(?:noexcept\s*)?\{", text[q + 1:])
        if after:
            b = q + after.end()
            return b, match_close(text, b, "{", "}")
    return None


def bodies(text):
    """(name, body start, body end) of each routine body and each function
    that opens a frame; a routine that only calls a function of its file is
    read in that function's body."""
    found, forwarded = [], set()
    for m in re.finditer(r"\bGUEST_ROUTINE\s*\(\s*([0-9A-Fa-f]+)[^)]*\)\s*\{", text):
        b = m.end() - 1
        e = match_close(text, b, "{", "}")
        fw = FORWARD.match(text[b + 1:e])
        target = function_body(text, fw.group(1)) if fw else None
        if target:
            forwarded.add(target[0])
            b, e = target
        found.append(("0x" + m.group(1).upper(), b, e))
    starts = {b for _, b, _ in found} | forwarded
    for m in re.finditer(r"\bgx::frame\s+\w+\s*[({]", text):
        # The function around it: the outermost brace whose opening follows a
        # parameter list.
        depth, k, outer = 0, m.start(), None
        while k > 0:
            k -= 1
            if text[k] == "}":
                depth += 1
            elif text[k] == "{":
                if depth == 0:
                    head = text[max(0, k - 200):k].rstrip()
                    if re.search(r"\)\s*(const\s*)?(noexcept\s*)?(->\s*[\w:<>]+\s*)?$", head) and not re.search(
                            r"\b(if|for|while|switch)\s*\([^;{}]*\)\s*$", head) and not head.endswith("]"):
                        outer = k
                        if not re.search(r"\]\s*\([^)]*\)\s*(mutable\s*)?$", head):
                            pass
                else:
                    depth -= 1
        if outer is None or outer in starts:
            continue
        head = text[max(0, outer - 300):outer]
        name = re.findall(r"([A-Za-z_]\w*)\s*\([^()]*(?:\([^()]*\)[^()]*)*\)\s*(?:const\s*)?$", head.rstrip())
        starts.add(outer)
        found.append((name[-1] if name else "?", outer, match_close(text, outer, "{", "}")))
    return found


TOKEN = re.compile(r"[A-Za-z_][\w:]*|0[xX][0-9A-Fa-f]+|\d+|&&|\|\||->|::|[^\s\w]")


def prelude(text, b, e, values):
    """What the code from the body's start to its first decision charges and
    can run."""
    s = text[b + 1:e]
    if re.search(r"\bgx::(stretch|exit_stretch|loop_stretch|likely_stretch)\s*\(", s):
        return None
    values = dict(values)
    info = {"charge": 0, "unknown": [], "frame": 0, "accesses": 0, "moves": 0, "helpers": 0, "charges": [], "cycles": 0,
            "decided": False}
    i, n = 0, len(s)
    while i < n:
        m = TOKEN.match(s, i)
        if not m:
            i += 1
            continue
        tok = m.group(0)
        j = m.end()
        if tok == "[":
            # A lambda: its body runs where it is called, not here.
            k = match_close(s, i, "[", "]")
            rest = s[k + 1:]
            mm = re.match(r"\s*(\([^)]*\))?\s*(mutable)?\s*(->\s*[\w:<>]+)?\s*\{", rest)
            if mm:
                i = match_close(s, k + 1 + mm.end() - 1, "{", "}") + 1
                continue
            i = k + 1
            continue
        if tok in DECISION_WORDS:
            if tok == "if":
                p = s.find("(", j)
                q = match_close(s, p, "(", ")")
                cond = s[p + 1:q]
                after = s[q + 1:].lstrip()
                if UNWIND_CALL.match(cond) and after.startswith("return"):
                    inner = re.sub(r"^\s*!\s*", "", cond)
                    count(inner, info, values)
                    held_at_site(inner, info)
                    i = q + 1 + (len(s[q + 1:]) - len(after)) + after.find(";") + 1
                    continue
                held_at_site(cond, info)
            info["decided"] = True
            break
        if tok == "{" or tok == "}":
            i = j
            continue
        # A statement up to its semicolon.
        k, depth = i, 0
        while k < n:
            c = s[k]
            if c in "([{":
                depth += 1
            elif c in ")]}":
                if depth == 0:
                    break
                depth -= 1
            elif c == ";" and depth == 0:
                break
            k += 1
        stmt = s[i:k]
        if re.search(r"\b(if|for|while|switch)\s*\(", stmt) or DECISION_CALLS.search(
                re.sub(r"\(.*", "", stmt.split("(")[0] if "(" in stmt else stmt)):
            info["decided"] = True
            break
        if re.search(r"[.:](step_if|run_if|skips|skip|skip_all|loop_pass|pass_end|counted_pass|delay_loop)\s*\(",
                     stmt) or re.search(r"\bg::loop\s*\(", stmt):
            info["decided"] = True
            break
        if re.search(r"\[[^\]]*\]\s*(\([^)]*\))?\s*\{", stmt):
            # A lambda's definition: skip its body.
            lb = s.find("{", i + re.search(r"\[[^\]]*\]\s*(\([^)]*\))?\s*\{", stmt).end() - 1)
            i = match_close(s, lb, "{", "}") + 1
            continue
        count(stmt, info, values)
        held_at_site(stmt, info)
        i = k + 1
    return info


def given_sites():
    """The call sites the descriptions give (guest/testing/call_sites.cpp)."""
    path = os.path.join(ROOT, "guest", "testing", "call_sites.cpp")
    if not os.path.exists(path):
        return set()
    text = strip(open(path, encoding="utf-8").read())
    return {int(m.group(1), 16) for m in re.finditer(r"\{\s*0x([0-9A-Fa-f]+)u?\s*,", text)} - {0}


GIVEN_SITES = given_sites()


def held_at_site(code, info):
    """A call at a site the description gives, reached before the first
    decision: every path runs the words up to it, and the lump check holds
    what is charged before it against its address, so nothing charged so
    far can be a later step's."""
    if any(int(h, 16) in GIVEN_SITES for h in re.findall(r"\b0[xX]([0-9A-Fa-f]{8})u?\b", code)):
        for key in ("charge", "frame", "accesses", "moves", "helpers", "cycles"):
            info[key] = 0


LOCAL = re.compile(r"^\s*(?:constexpr\s+|const\s+)+(?:int|s32|u32|unsigned)\s+([A-Za-z_]\w*)\s*=\s*(.*)$", re.S)


def count(stmt, info, values):
    lm = LOCAL.match(stmt)
    if lm:
        v = evaluate(lm.group(2), values)
        if v is not None:
            values[lm.group(1)] = v
    fm = re.search(r"\bgx::frame\s+(\w+)\s*[({]([^;]*)[)}]", stmt)
    if fm:
        args = split_top(fm.group(2))
        slot = evaluate(args[1], values) if len(args) > 1 else None
        own = 1 + (1 if slot is not None and slot >= 0 else (1 if len(args) > 1 and slot is None else 0))
        info["frame"] += own
        if "gx::charged" in fm.group(2):
            info["charge"] += own
            info["charged_frame"] = True
        return
    if re.search(r"\.\s*keep\s*\(", stmt):
        info["frame"] += 1
        if info.get("charged_frame"):
            info["charge"] += 1
    if re.search(r"\bgx::keep_regs\s*\(", stmt):
        a = split_top(stmt[stmt.find("(") + 1:stmt.rfind(")")])
        v = evaluate(a[-1], values) if a else None
        info["frame"] += v or 1
    for m in re.finditer(r"\bg::charge\s*\(", stmt):
        q = match_close(stmt, m.end() - 1, "(", ")")
        expr = split_top(stmt[m.end():q])[0]
        v = evaluate(expr, values)
        if v is None:
            info["unknown"].append(expr.strip())
        else:
            info["charge"] += v
            info["charges"].append((expr.strip(), v))
    for m in re.finditer(r"\bgx::host_(multiplies|divides)\s*\(([^()]*)\)", stmt):
        v = evaluate(m.group(2), values)
        if v is not None:
            info["cycles"] += v * (3 if m.group(1) == "multiplies" else 35)
    info["accesses"] += len(re.findall(r"\bg::(?:rd\w*|wr\w*)\s*\(|\bgx::(?:arg\w*|io_\w+)\s*\(", stmt))
    info["moves"] += len(re.findall(r"\bg::(?:r|rs|f|mult|multu|div|divu|hi|lo)\s*\(", stmt))
    for m in re.finditer(r"\bgx::call(\d)\w*\s*\(", stmt):
        info["moves"] += int(m.group(1))
    # Host helpers: a call of a name of the topic's or another namespace's,
    # not the vocabulary's, nor a constructor of a plain value.
    for m in re.finditer(r"\b([A-Za-z_][\w]*(?:::\w+)*)\s*\(", stmt):
        name = m.group(1)
        if re.match(r"^(g|gx|std|fs|g::fs)::", name) or name in ("u32", "s32", "u16", "s16", "u8", "s8", "int",
                                                                  "sizeof", "static_cast", "fs", "charge"):
            continue
        if re.match(r"^[A-Z]", name.split("::")[-1]):
            continue
        info["helpers"] += 1


LEFT_OVER = re.compile(r"\bg::charge\s*\(([^;]*\b(?:k?[Uu]nnamed\w*|missing|kShortfall)\b[^;]*)\)\s*;")


def left_over_charges(text, b, e):
    """The charges in the body that name its left-over words, with their lines."""
    s = text[b + 1:e]
    if re.search(r"\bgx::(stretch|exit_stretch|loop_stretch|likely_stretch)\s*\(", s):
        return []
    return [(text.count("\n", 0, b + 1 + m.start()) + 1, m.group(1).strip()) for m in LEFT_OVER.finditer(s)]


SKIPS = re.compile(r"[.:](step_if|run_if|skips|skip|skip_all)\s*\(")


def without_lambdas(body):
    """The body with the bodies of its lambdas taken out: they return to
    their caller, not from the routine."""
    out, k = [], 0
    for m in re.finditer(r"\[[^\]\[;]*\]\s*(\([^)]*\))?\s*(mutable\s*)?(->\s*[\w:<>]+\s*)?\{", body):
        if m.start() < k:
            continue
        out.append(body[k:m.end()])
        k = match_close(body, m.end() - 1, "{", "}")
    out.append(body[k:])
    return "".join(out)


def left_out(body, values, helpers=None):
    """The most words a path of the body leaves out: the largest count it
    declares left out (`skips(N)`, `step_if(c, N)`, ...; one it cannot work
    out, or a return before its last statement otherwise than by an unwind,
    counts as unbounded), and, one level down, that of each of the file's or its
    folder's functions it calls (`helpers`: name to body) that declares
    words left out. A lump before the first decision makes a path pay for
    words it does not run only up to the words that path leaves out: a
    body whose paths leave out no more than the bound runs what it charges
    there, give or take the bound."""
    most = 0
    body = without_lambdas(body)
    for m in SKIPS.finditer(body):
        q = match_close(body, m.end() - 1, "(", ")")
        args = split_top(body[m.end():q])
        v = evaluate(args[-1], values) if m.group(1) in ("step_if", "run_if") or len(args) == 1 else None
        most = max(most, v if v is not None else 1 << 30)
    for m in re.finditer(r"\breturn\b", body):
        before = body[max(0, m.start() - 200):m.start()]
        last = re.fullmatch(r"[^;]*;[\s}]*", body[m.start():])  # the body's last statement
        if not last and not re.search(r"if\s*\(\s*!\s*[\w:]+\s*\([^;]*\)\s*\)\s*$", before):
            most = 1 << 30
    for m in re.finditer(r"(?<![\w:.])([a-z_]\w*)\s*\(", body):
        defs = (helpers or {}).get(m.group(1))
        if defs:
            q = match_close(body, m.end() - 1, "(", ")")
            args = body[m.end():q].strip()
            for inner in defs.get(len(split_top(args)) if args else 0, []):
                most = max(most, left_out(inner, values))
    return most


def helper_bodies(texts):
    """Name to (its number of parameters to its bodies) of each function in
    the texts that declares words left out: a call is read in the function
    of its name that takes as many arguments."""
    found = {}
    for t in texts:
        for m in re.finditer(r"\b([a-z_]\w*)\s*\(", t):
            name = m.group(1)
            if name in DECISION_WORDS or name in ("sizeof", "static_cast"):
                continue
            q = match_close(t, m.end() - 1, "(", ")")
            after = re.match(r"\s*(?:const\s*)?(?:noexcept\s*)?\{", t[q + 1:])
            if not after or not re.search(r"[\w>&*]\s+$", t[max(0, m.start() - 80):m.start()]):
                continue
            b = q + after.end()
            inner = t[b:match_close(t, b, "{", "}")]
            if SKIPS.search(inner):
                params = t[m.end():q].strip()
                n = len(split_top(params)) if params and params != "void" else 0
                found.setdefault(name, {}).setdefault(n, []).append(inner)
    return found


def own_words(info):
    return info["frame"] + 2 * info["accesses"] + info["moves"] + 4 * info["helpers"]


def scan(bound):
    found = []
    guest = os.path.join(ROOT, "guest")
    for d, dirs, files in os.walk(guest):
        dirs[:] = sorted(x for x in dirs if x not in ("tests", "testing"))
        headers = [os.path.join(d, f) for f in files if f.endswith(".h")]
        head_text = [strip(open(h, encoding="utf-8").read()) for h in headers]
        top = [strip(open(os.path.join(guest, h), encoding="utf-8").read())
               for h in ("gx.h", "program_addresses.h") if os.path.exists(os.path.join(guest, h))]
        for f in sorted(files):
            if not f.endswith(".cpp"):
                continue
            path = os.path.join(d, f)
            text = strip(open(path, encoding="utf-8").read())
            values = constants(top + head_text + [text])
            helpers = helper_bodies(head_text + [text])
            for name, b, e in bodies(text):
                info = prelude(text, b, e, values)
                if not info:
                    continue
                words = own_words(info)
                line = text.count("\n", 0, b) + 1
                rel = os.path.relpath(path, ROOT)
                charge = info["charge"] - info["cycles"]
                if info["decided"] and left_out(text[b + 1:e], values, helpers) > bound and charge > words + bound:
                    found.append((name, rel, line, f"charges {charge} before its first decision, its code "
                                  f"there {words} (frame {info['frame']}, {info['accesses']} accesses, "
                                  f"{info['moves']} moves, {info['helpers']} helpers)"))
                for at, expr in left_over_charges(text, b, e):
                    found.append((name, rel, line, f"charges the words its steps leave at one step, line {at}: "
                                  f"g::charge({expr})"))
    return found


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--bound", type=int, default=8)
    ap.add_argument("--check", help="the file of the routines found so far")
    args = ap.parse_args()
    found = scan(args.bound)
    for name, path, line, what in found:
        print(f"{name:12} {path}:{line}: {what}")
    print(f"{len(found)} found, {len({(p, l) for _, p, l, _ in found})} routines")
    if args.check:
        listed = set()
        for ln in open(args.check, encoding="utf-8"):
            ln = ln.split("#")[0].strip()
            if ln:
                listed.add(ln)
        seen = {f"{p}:{n}" for n, p, _, _ in found}
        new = sorted(seen - listed)
        gone = sorted(listed - seen)
        for x in new:
            print("not listed:", x)
        for x in gone:
            print("listed, no longer found:", x)
        return 1 if new or gone else 0
    return 0


if __name__ == "__main__":
    sys.exit(main())
