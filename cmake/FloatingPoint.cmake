# Rounds, replays and duels must play the same on every processor from the same seed: no compiler may fuse
# a multiply and an add (gcc does by default on aarch64, clang within one expression everywhere) or trade
# exactness for speed. Applies to every target of the project, whatever the compiler; the toolchain files
# add the same flags for anything else they build.
if(MSVC)
  add_compile_options(/fp:precise)
else()
  add_compile_options(-ffp-contract=off -fno-fast-math)
endif()
