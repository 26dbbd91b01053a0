# What every target of ours is built with: the warnings, and in an optimised build without
# sanitizers the hardening Debian builds its programs with.
function(vezora_target_defaults target)
  target_compile_features(${target} PUBLIC cxx_std_17)
  if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow)
    if(NOT CMAKE_CXX_FLAGS MATCHES "-fsanitize" AND CMAKE_BUILD_TYPE MATCHES "Release|RelWithDebInfo")
      target_compile_options(${target} PRIVATE -fstack-protector-strong)
      target_compile_definitions(${target} PRIVATE _FORTIFY_SOURCE=2)
      if(WIN32)
        # MinGW's linker knows no -z; a Windows program gets address randomisation and a
        # non-executable stack instead. The stack protector brings libssp in.
        target_link_options(${target} PRIVATE -fstack-protector-strong
          -Wl,--dynamicbase,--nxcompat,--high-entropy-va)
      else()
        target_link_options(${target} PRIVATE -Wl,-z,relro,-z,now)
      endif()
    endif()
  elseif(MSVC)
    target_compile_options(${target} PRIVATE /W4)
  endif()
endfunction()
