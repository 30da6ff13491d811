#!/usr/bin/env python3
"""Validates preset files against the format's JSON Schema.
   check_schema.py SCHEMA FILE..."""
import json
import sys

import jsonschema

schema = json.load(open(sys.argv[1], encoding="utf-8"))
validator = jsonschema.Draft202012Validator(schema)
failed = 0
for path in sys.argv[2:]:
    errors = list(validator.iter_errors(json.load(open(path, encoding="utf-8"))))
    for error in errors:
        print(f"{path}: {error.json_path}: {error.message}", file=sys.stderr)
    failed += bool(errors)
sys.exit(1 if failed else 0)
