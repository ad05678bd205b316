# Sanitizer and fuzzing builds. Every target is compiled and linked with
# AddressSanitizer and UndefinedBehaviorSanitizer; a finding ends the program
# (no recovery), so a test or a fuzz run cannot pass over one.
if(VEXA_FUZZ)
  set(VEXA_SANITIZE ON)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "VEXA_FUZZ needs Clang (libFuzzer): configure with CC=clang-19 CXX=clang++-19")
  endif()
endif()

if(VEXA_SANITIZE)
  set(vexa_sanitizers -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_compile_options(${vexa_sanitizers})
  add_link_options(${vexa_sanitizers})
endif()

if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 19)
  # Older Clangs announce too old a concepts level, for which libstdc++ 12
  # hides <expected>.
  message(FATAL_ERROR "Clang builds need Clang 19 or later (std::expected)")
endif()

if(VEXA_FUZZ)
  # Coverage for libFuzzer in every library; only the fuzz targets get its main.
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
