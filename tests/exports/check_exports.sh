#!/usr/bin/env bash
# check_exports.sh NM LIBRARY EXPECTED INT64: LIBRARY must export every line
# of EXPECTED (demangled, as c++filt prints it, with the token INT64 standing
# for the target's spelling of int64_t) and nothing else but what the C++
# runtime makes every shared library export.
set -euo pipefail
nm_tool=$1
lib=$2
expected=$3
int64=$4

# Mangled names the compiler and linker add by themselves: instances of the
# standard library's templates (std:: and __gnu_cxx:: keep default
# visibility), their type information, the type information of function types
# that std::function asks for, the linker's section bounds and
# AddressSanitizer's one-definition markers of the exported globals.
runtime='^_Z(N|NK|GVZN?K?|ZN?K?)?S[tabsiod]|^_ZN?K?9__gnu_cxx|^_ZT[VITS]N?K?S[tabsiod]|^_ZT[IS]P*F'
runtime+='|^(_init|_fini|__bss_start__?|__bss_end__|_bss_end__|_edata|_end|__end__)$|^__odr_asan[._]'

exported=$("$nm_tool" -D --defined-only "$lib" | awk '{ print $NF }' | grep -Ev "$runtime" |
    c++filt | sort -u)
wanted=$(grep -v '^$' "$expected" | sed "s/\bINT64\b/$int64/g" | sort -u)

missing=$(comm -13 <(echo "$exported") <(echo "$wanted"))
extra=$(comm -23 <(echo "$exported") <(echo "$wanted"))
[ -n "$missing" ] && sed 's/^/not exported: /' <<<"$missing"
[ -n "$extra" ] && sed 's/^/exported but not listed: /' <<<"$extra"
if [ -n "$missing$extra" ]; then
    echo "$lib does not export what $expected lists"
    exit 1
fi
echo "$lib exports exactly the $(wc -l <<<"$wanted") listed symbols"
