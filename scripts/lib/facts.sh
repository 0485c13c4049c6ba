# facts_list NAME: prints one of the lists that the build makes from the product's table,
# install/resource_sets.toml, in every configured tree's facts/ folder (cmake/product_facts.cmake):
# media_files.txt, plans.txt, versions.txt, temporary_name.txt, host_registry.sh from the host's
# registry that tests write (tests/host_registry.toml), and colour_schemes.txt from the schemes that
# the ui layer and the demo set (tests/colour_schemes.toml). Made by the same generator, for the
# scripts that run before any tree is configured or across several.
facts_list() {
  local root
  root=$(dirname "${BASH_SOURCE[0]}")/../..
  python3 -B "$root/tools/facts/facts.py" --print "$1"
}
