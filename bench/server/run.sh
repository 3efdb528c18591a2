#!/usr/bin/env bash
# Local server against nginx on loopback, three cases for ~10 s each with wrk:
#   the cached 960 variant, a 304 revalidation of it, and the full-size file.
# Uses an existing build: bench/server/run.sh [build dir] (default build). Builds nothing.
# Targets: at least 0.7x nginx for the variant and the 304.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
repo="$(cd "$here/../.." && pwd)"
build="${1:-$repo/build}"
driver="$build/bench/server/bench_server_driver"
duration="${BENCH_SECONDS:-10}"
connections="${BENCH_CONNECTIONS:-16}"

for tool in wrk nginx curl; do
  command -v "$tool" >/dev/null || { echo "missing $tool (scripts/setup installs it)" >&2; exit 1; }
done
[[ -x "$driver" ]] || { echo "missing $driver: build the bench_server_driver target first" >&2; exit 1; }

work="$(mktemp -d)"
driver_pid=""; nginx_pid=""
cleanup() {
  [[ -n "$driver_pid" ]] && kill "$driver_pid" 2>/dev/null || true
  [[ -n "$nginx_pid" ]] && kill "$nginx_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
[[ -n "${BENCH_DEBUG:-}" ]] && set -x

# The driver serves until its stdin closes; a fifo held open by this script keeps it alive.
mkfifo "$work/stdin"
"$driver" "$work" $((duration * 8 + 60)) <"$work/stdin" >"$work/driver.out" 2>"$work/driver.err" &
driver_pid=$!
exec 3>"$work/stdin"
for _ in $(seq 100); do grep -q '^VARIANT_FILE=' "$work/driver.out" 2>/dev/null && break; sleep 0.2; done
grep -q '^VARIANT_FILE=' "$work/driver.out" || { cat "$work/driver.err" >&2; exit 1; }
value() { sed -n "s/^$1=//p" "$work/driver.out"; }
port="$(value PORT)"
full_path="$(value FULL_PATH)"; variant_path="$(value VARIANT_PATH)"
full_file="$(value FULL_FILE)"; variant_file="$(value VARIANT_FILE)"

# nginx serves the same two files from a loopback port, etag on, one worker.
mkdir -p "$work/nginx/root"
cp "$variant_file" "$work/nginx/root/variant.jpg"
cp "$full_file" "$work/nginx/root/full.jpg"
# A loopback port nobody answers on.
while :; do
  nginx_port=$((20000 + RANDOM % 40000))
  (exec 4<>"/dev/tcp/127.0.0.1/$nginx_port") 2>/dev/null || break
done
cat >"$work/nginx/nginx.conf" <<CONF
worker_processes 1;
daemon off;
user root;
pid $work/nginx/nginx.pid;
error_log $work/nginx/error.log warn;
events { worker_connections 1024; }
http {
  access_log off;
  sendfile on;
  tcp_nopush on;
  etag on;
  keepalive_requests 1000000;
  client_body_temp_path $work/nginx/body;
  proxy_temp_path $work/nginx/proxy;
  fastcgi_temp_path $work/nginx/fastcgi;
  uwsgi_temp_path $work/nginx/uwsgi;
  scgi_temp_path $work/nginx/scgi;
  types { image/jpeg jpg; }
  server {
    listen 127.0.0.1:$nginx_port;
    root $work/nginx/root;
    add_header access-control-allow-origin "*";
    expires 1h;
  }
}
CONF
nginx -c "$work/nginx/nginx.conf" -p "$work/nginx" &
nginx_pid=$!
for _ in $(seq 50); do curl -sf -o /dev/null "http://127.0.0.1:$nginx_port/full.jpg" && break; sleep 0.1; done

etag_of() { curl -s -D - -o /dev/null "$1" | tr -d '\r' | sed -n 's/^[Ee][Tt]ag: //p'; }
agent="http://127.0.0.1:$port"
ngx="http://127.0.0.1:$nginx_port"
agent_tag="$(etag_of "$agent$variant_path")"
nginx_tag="$(etag_of "$ngx/variant.jpg")"
[[ -n "$agent_tag" && -n "$nginx_tag" ]] || { echo "no etag from one of the servers" >&2; exit 1; }
[[ "$(curl -s -o /dev/null -w '%{http_code}' -H "If-None-Match: $agent_tag" "$agent$variant_path")" == 304 ]] \
  || { echo "agent does not answer 304" >&2; exit 1; }

rps() { # url [header]
  local args=(-t1 -c"$connections" -d"${duration}s" --latency)
  [[ -n "${2:-}" ]] && args+=(-H "$2")
  wrk "${args[@]}" "$1" | awk '/^Requests\/sec:/ {print $2}'
}

printf '%-22s %12s %12s %8s\n' case agent_rps nginx_rps ratio
report() {
  local name="$1" a="$2" n="$3"
  printf '%-22s %12.0f %12.0f %8.2f\n' "$name" "$a" "$n" "$(awk -v a="$a" -v n="$n" 'BEGIN { print a / n }')"
}
a="$(rps "$agent$variant_path")"; n="$(rps "$ngx/variant.jpg")"; report "variant 960 (200)" "$a" "$n"
a="$(rps "$agent$variant_path" "If-None-Match: $agent_tag")"; n="$(rps "$ngx/variant.jpg" "If-None-Match: $nginx_tag")"
report "variant 960 (304)" "$a" "$n"
a="$(rps "$agent$full_path")"; n="$(rps "$ngx/full.jpg")"; report "full size (200)" "$a" "$n"
echo "variant bytes: $(stat -c %s "$variant_file"), full bytes: $(stat -c %s "$full_file"), connections: $connections, ${duration}s each"
