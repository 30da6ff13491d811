#!/usr/bin/env python3
"""Validates preset files against the format's JSON Schema.
   check_schema.py SCHEMA FILE...
   A member given twice is refused, as the preset reader refuses it: JSON
   Schema sees only the last one."""
import json
import sys

import jsonschema


def unique_members(pairs):
    names = [name for name, _ in pairs]
    for name in names:
        if names.count(name) > 1:
            raise ValueError(f"member {name!r} is given twice")
    return dict(pairs)


schema = json.load(open(sys.argv[1], encoding="utf-8"))
validator = jsonschema.Draft202012Validator(schema)
failed = 0
for path in sys.argv[2:]:
    try:
        with open(path, encoding="utf-8") as f:
            document = json.load(f, object_pairs_hook=unique_members)
    except (ValueError, RecursionError) as error:
        print(f"{path}: not a document of the format: {error}", file=sys.stderr)
        failed += 1
        continue
    errors = list(validator.iter_errors(document))
    for error in errors:
        print(f"{path}: {error.json_path}: {error.message}", file=sys.stderr)
    failed += bool(errors)
sys.exit(1 if failed else 0)
