"""Command line: python3 -m taluvar.cli serve --host H --port P --provider SPEC"""

import argparse
import asyncio
import sys

from . import server

DEMO_VENDOR = "fake"


def _parser() -> argparse.ArgumentParser:
    parser = argparse.ArgumentParser(prog="taluvar", description="Noravel's stand-in brain")
    commands = parser.add_subparsers(dest="command", required=True)
    serve = commands.add_parser("serve", help="listen for one Noravel client session at a time")
    serve.add_argument("--host", default="127.0.0.1")
    serve.add_argument("--port", type=int, default=8765)
    serve.add_argument("--provider", default="fake:demo", help="provider spec, vendor:model")
    return parser


def main(argv=None) -> int:
    args = _parser().parse_args(argv)
    vendor = args.provider.split(":", 1)[0].strip().lower()
    if vendor != DEMO_VENDOR:
        print("This brain plays only the Demo provider; it cannot run %s" % args.provider, file=sys.stderr)
        return 2
    if not 0 < args.port < 65536:
        print("Port %d is not a valid port number" % args.port, file=sys.stderr)
        return 2
    try:
        asyncio.run(server.serve(args.host, args.port, args.provider))
    except OSError as error:
        print("Cannot listen on %s port %d: %s" % (args.host, args.port, error.strerror or error), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
