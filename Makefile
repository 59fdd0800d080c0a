# The two commands a newcomer needs: `make run` and `make test`. Each bootstraps what it needs.
SHELL := /bin/bash

.PHONY: all bootstrap build run test bench clean

all: build

bootstrap:
	@scripts/bootstrap.sh

build: bootstrap
	@scripts/build.sh

run: build
	@scripts/run.sh

test: build
	@scripts/test.sh

bench: build
	@for b in bench/*/run.sh; do [ -x "$$b" ] && { echo "== $$b"; "$$b"; }; done

clean:
	rm -rf build build.configure.log ui/dist
