#!/usr/bin/env bash
# scripts/check-layers passes on this checkout, and fails, naming the file and the include, on a
# small tree with one include that runs up a layer and one that runs sideways between page groups.
set -u
script="$1"
source_root="$2"
fail() { echo "FAIL: $*" >&2; exit 1; }

"$script" "$source_root" >/dev/null || fail "the checkout has an include that runs up: $("$script" "$source_root")"

tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/src/forms/rules" "$tree/src/pages/common" "$tree/src/pages/status" "$tree/src/pages/bridge"
printf '#include "core/CodePage.h"\n#include "forms/common/page_services.h"\n' >"$tree/src/forms/rules/ok.h"
printf '#include "pages/common/DeviceListPanel.h"\n' >"$tree/src/pages/bridge/CBridgeDlg.h"
"$script" "$tree" >/dev/null || fail "a clean tree is refused: $("$script" "$tree")"

printf '#include "forms/rules/ok.h"\n#include "pages/common/QtPageServices.h"\n' >"$tree/src/forms/rules/up.cpp"
printf '#include "pages/status/CStatusDlg.h"\n' >>"$tree/src/pages/bridge/CBridgeDlg.h"
out=$("$script" "$tree")
rc=$?
[ "$rc" -eq 1 ] || fail "exit code $rc for a tree with upward includes (want 1)"
grep -q 'src/forms/rules/up.cpp:2: includes "pages/common/QtPageServices.h"' <<<"$out" || fail "forms -> pages not named: $out"
grep -q 'src/pages/bridge/CBridgeDlg.h:2: includes "pages/status/CStatusDlg.h"' <<<"$out" || fail "page group -> page group not named: $out"
[ "$(wc -l <<<"$out")" -eq 2 ] || fail "more than the two planted includes reported: $out"
echo "check-layers: clean tree passes, two planted includes reported"
