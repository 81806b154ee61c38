#!/usr/bin/env python3
"""Writes source-package lines (deb-src) for every binary package source (deb) apt reads.

    web-sources.py LIST PARTS OUT

LIST is apt's one-line list (usually /etc/apt/sources.list) and PARTS its folder of further
lists (usually /etc/apt/sources.list.d: *.list in the one-line form, *.sources in the deb822
form). Either may be missing. Into the folder OUT go OUT/sources.list (one line per enabled deb
line of LIST and PARTS/*.list) and OUT/sources.list.d/derived.sources (one stanza per enabled
deb stanza of PARTS/*.sources), each written only when it has something, with the same
archives, suites, components and options (keys included), so that scripts/web-libs.sh can hand
them to apt as a private configuration for its one `apt-get source` download. Nothing of the
user's is changed. Source lines already there are not needed and not copied; lines from a
CD-ROM are left out (there is nothing to download from one).

Exits with 1, saying so, when there is no binary source to start from.
"""
import os
import re
import sys

# The names apt itself reads in the parts folder; anything else there (a .save, a
# .disabled, an editor's backup) is ignored by apt and so here.
PART_NAME = re.compile(r"^[A-Za-z0-9_.-]+\.(list|sources)$")
ONE_LINE = re.compile(r"^deb(\s+(?:\[[^\]]*\]\s+)?)(\S.*)$")


def one_line_sources(path):
    """The deb-src twins of the deb lines of a one-line list."""
    out = []
    with open(path, encoding="utf-8", errors="replace") as f:
        for raw in f:
            line = raw.split("#", 1)[0].strip()
            m = ONE_LINE.match(line)
            if not m:
                continue  # blank, a comment, a deb-src line or not a source line at all
            options, rest = m.group(1).strip(), m.group(2).strip()
            if rest.startswith("cdrom:"):
                continue
            if len(rest.split()) < 2:
                continue  # an archive with no suite: apt refuses it too
            out.append("deb-src " + (options + " " if options else "") + " ".join(rest.split()))
    return out


def stanzas(path):
    """The stanzas of a deb822 file: lists of (field, value lines), comments dropped."""
    found, fields = [], []
    with open(path, encoding="utf-8", errors="replace") as f:
        for raw in f:
            line = raw.rstrip("\n").rstrip()
            if line.startswith("#"):
                continue
            if not line:
                if fields:
                    found.append(fields)
                fields = []
            elif line[0] in " \t":
                if fields:
                    fields[-1][1].append(line)  # a continued value (e.g. an inline key)
            elif ":" in line:
                name, value = line.split(":", 1)
                fields.append((name.strip(), [value.strip()]))
    if fields:
        found.append(fields)
    return found


def deb822_sources(path):
    """The deb-src twins of the enabled deb stanzas of a deb822 file."""
    out = []
    for fields in stanzas(path):
        get = {name.lower(): value for name, value in fields}
        types = " ".join(get.get("types", [""])).split()
        if "deb" not in types or " ".join(get.get("enabled", ["yes"])).strip().lower() == "no":
            continue
        uris = " ".join(get.get("uris", [""])).split()
        if not uris or all(u.startswith("cdrom:") for u in uris):
            continue
        lines = []
        for name, value in fields:
            if name.lower() == "types":
                lines.append(name + ": deb-src")
            elif name.lower() == "uris":
                lines.append(name + ": " + " ".join(u for u in uris if not u.startswith("cdrom:")))
            else:
                lines.append(name + ": " + value[0] if value[0] else name + ":")
                lines.extend(value[1:])
        out.append("\n".join(lines))
    return out


def main(argv):
    if len(argv) != 4:
        print("usage: web-sources.py LIST PARTS OUT", file=sys.stderr)
        return 2
    listfile, parts, out = argv[1:]
    one, deb822 = [], []
    if os.path.isfile(listfile):
        one += one_line_sources(listfile)
    if os.path.isdir(parts):
        for name in sorted(os.listdir(parts)):
            path = os.path.join(parts, name)
            m = PART_NAME.match(name)
            if not m or not os.path.isfile(path):
                continue
            if m.group(1) == "list":
                one += one_line_sources(path)
            else:
                deb822 += deb822_sources(path)
    # The same archive named twice (both layouts, or an extra list) is asked for once.
    one = list(dict.fromkeys(one))
    deb822 = list(dict.fromkeys(deb822))
    if not one and not deb822:
        print("web: no package sources (deb lines) in %s or %s/*.list, *.sources to take source lines from"
              % (listfile, parts), file=sys.stderr)
        return 1
    os.makedirs(os.path.join(out, "sources.list.d"), exist_ok=True)
    if one:
        with open(os.path.join(out, "sources.list"), "w", encoding="utf-8") as f:
            f.write("\n".join(one) + "\n")
    if deb822:
        with open(os.path.join(out, "sources.list.d", "derived.sources"), "w", encoding="utf-8") as f:
            f.write("\n\n".join(deb822) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
