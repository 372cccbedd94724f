# `make app` builds Noravel and installs the stand-in brain for it.
.PHONY: app build brain test

app: build brain

build:
	cmake --preset dev
	cmake --build --preset dev -j 4

brain:
	/usr/bin/python3 scripts/brain-install

test:
	scripts/test
