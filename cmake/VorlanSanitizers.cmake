# -DVORLAN_SANITIZER=address|thread|undefined instruments everything built, JUCE included.
set(VORLAN_SANITIZER "" CACHE STRING "Sanitizer to build everything with (address, thread, undefined)")

if(VORLAN_SANITIZER)
    set(flags -fsanitize=${VORLAN_SANITIZER} -fno-omit-frame-pointer -g)
    add_compile_options(${flags})
    add_link_options(-fsanitize=${VORLAN_SANITIZER})
endif()
