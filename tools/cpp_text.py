"""C++ source text as the project's source scans read it."""


def strip_comments(text, keep_literals=True):
    """The text with its comments taken out and its lines kept: a block
    comment leaves its line breaks. String and character literals stay
    whole, or with keep_literals=False only their quotes stay (their
    contents can hold nothing the scans look for)."""
    out, i, n = [], 0, len(text)
    while i < n:
        c = text[i]
        if c == '"' or c == "'":
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == "\\" else 1
            out.append(text[i:j + 1] if keep_literals else c + c)
            i = j + 1
        elif text.startswith("//", i):
            while i < n and text[i] != "\n":
                i += 1
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append("\n" * text.count("\n", i, j))
            i = j
        else:
            out.append(c)
            i += 1
    return "".join(out)
