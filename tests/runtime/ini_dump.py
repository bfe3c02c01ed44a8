# Prints what an INI reader other than ours sees in a file: a line per section
# and per entry, in file order. Bytes are read as Latin-1 so any file reads.
import configparser
import sys

parser = configparser.RawConfigParser(delimiters=("=",), comment_prefixes=(";", "//"),
                                      inline_comment_prefixes=None, strict=True,
                                      empty_lines_in_values=False, interpolation=None)
parser.optionxform = str
with open(sys.argv[1], encoding="latin-1", newline="\n") as f:
    parser.read_file(f)
for section in parser.sections():
    print("[%s]" % section)
    for key, value in parser.items(section):
        print("%s=%s" % (key, value))
