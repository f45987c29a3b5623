#!/usr/bin/env bash
# The wide copies of the stamp kernels (stamp_wide*.cpp) are compiled for
# processors with AVX2 or AVX-512. Each keeps its inline code in a namespace
# of its own; any other code it defines (an out-of-line copy of an inline
# helper from surface/, say) could be the copy the linker keeps for every
# caller, and would then fail on a processor without those instructions.
# Given the render library's object files, fails when a wide one defines code
# outside its namespace other than its entry points.
set -euo pipefail
status=0
checked=0
for object in "$@"; do
  case "$(basename "$object")" in
    stamp_wide*.o) ;;
    *) continue ;;
  esac
  checked=$((checked + 1))
  # Global and weak definitions of the program's own code only, told by the
  # mangled name's outer namespace: a local one is never taken for another
  # file's, and the standard library's templates (which a build without
  # optimisation emits everywhere) cannot be moved into a namespace of ours.
  strays=$(nm --defined-only "$object" | awk '$2 ~ /^[TWVu]$/ { print $3 }' |
    grep -E '^_ZNK?7plumavo' | grep -v -E '^_ZNK?7plumavo5blend(4avx2|6avx512)' | c++filt |
    grep -v -E '^plumavo::blend::(WidePreparedStamp|WideBlockProc|WideDotSquareProc|SixteenLanePreparedStamp)\(int\)$' ||
    true)
  if [[ -n "$strays" ]]; then
    echo "$object defines code outside its kernel namespace:"
    echo "$strays" | sed 's/^/  /'
    status=1
  fi
done
echo "Wide kernel objects checked: $checked"
exit $status
