#!/usr/bin/env bash
# The wide copies of the stamp kernels (stamp_wide*.cpp) are compiled for
# processors with AVX2 or AVX-512. Each keeps its inline code in a namespace
# of its own; any other code it defines (an out-of-line copy of an inline
# helper from surface/, say) could be the copy the linker keeps for every
# caller, and would then fail on a processor without those instructions.
#
# usage: check-kernel-symbols.sh EXPECTED OBJECT...  (or one ;-separated list)
# Given the render library's object files, fails when a wide one defines code
# outside its namespace other than its entry points, or when there are not
# EXPECTED wide objects among them (a renamed object would be checked by no
# one).
set -euo pipefail
expected=$1
shift
# CMake hands a target's objects over as one ;-separated list.
objects=()
for arg in "$@"; do
  IFS=';' read -ra parts <<<"$arg"
  objects+=("${parts[@]}")
done
status=0
checked=0
for object in "${objects[@]}"; do
  case "$(basename "$object")" in
    stamp_wide*.o) ;;
    *) continue ;;
  esac
  checked=$((checked + 1))
  symbols=$(nm --defined-only "$object")
  # Global and weak definitions of the program's own code only, told by the
  # mangled name's outer namespace (a function's local statics and their
  # guards included): a local definition is never taken for another file's,
  # and the standard library's templates (which a build without optimisation
  # emits everywhere) cannot be moved into a namespace of ours.
  own=$(awk '$2 ~ /^[TWVu]$/ { print $3 }' <<<"$symbols" | grep -E '^_Z(Z|GVZ)?NK?7plumavo' || true)
  strays=$(grep -v -E '^_Z(Z|GVZ)?NK?7plumavo5blend(4avx2|6avx512)' <<<"$own" | c++filt |
    grep -v -E '^plumavo::blend::(WidePreparedStamp|WideBlockProc|WideDotSquareProc|SixteenLanePreparedStamp)\(int\)$' |
    grep -v '^$' || true)
  if [[ -n "$strays" ]]; then
    echo "$object defines code outside its kernel namespace:"
    sed 's/^/  /' <<<"$strays"
    status=1
  fi
done
echo "Wide kernel objects checked: $checked of $expected"
if [[ "$checked" -ne "$expected" ]]; then
  echo "expected $expected wide kernel objects"
  status=1
fi
exit $status
