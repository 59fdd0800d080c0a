# The two commands a newcomer needs: `make run` and `make test`. Each bootstraps what it needs.
SHELL := /bin/bash

.PHONY: all bootstrap build run devnet test bench clean install uninstall package

all: build

bootstrap:
	@scripts/bootstrap.sh

build: bootstrap
	@scripts/build.sh

run: build
	@scripts/run.sh

# devnet alone, for an app installed with `make install`.
devnet: build
	@scripts/devnet.sh

test: build
	@scripts/test.sh

bench: build
	@for b in bench/*/run.sh; do [ -x "$$b" ] && { echo "== $$b"; "$$b"; }; done

# Per-user install under PREFIX (default ~/.local); see the README's install layout.
install: build
	@scripts/install.sh

uninstall:
	@scripts/uninstall.sh

# A signed release archive and manifest for devnet (VERSION=x.y.z builds another version).
package: build
	@scripts/package.sh

clean:
	rm -rf build build.configure.log ui/dist
