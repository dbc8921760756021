#!/bin/sh
# imaging_bench asked for JSON, by flag or by variable, writes one JSON document on standard
# output and nothing else (its summary goes to standard error), so a parser reads it whole.
#   json_output_test.sh <imaging_bench>
set -eu
bench=$1
out=$(mktemp)
trap 'rm -f "$out"' EXIT
case_name='FastPathPreset/linear120'
for how in flag variable; do
  if [ "$how" = flag ]; then
    "$bench" --benchmark_filter="^$case_name\$" --benchmark_min_time=0.01 --benchmark_format=json >"$out"
  else
    BENCHMARK_FORMAT=json "$bench" --benchmark_filter="^$case_name\$" --benchmark_min_time=0.01 >"$out"
  fi
  if ! jq -e -s --arg name "$case_name" \
      'length == 1 and ([.[0].benchmarks[].name] | index($name)) != null' "$out" >/dev/null; then
    echo "FAIL: with JSON asked for by $how, standard output is not one JSON document holding $case_name:" >&2
    cat "$out" >&2
    exit 1
  fi
done
echo "PASS: standard output is JSON alone"
