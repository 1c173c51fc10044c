# One folder of src/ is one library, made by stocksplit_library() from that folder's own files. A library's include
# path holds only its own folder's headers, so a target sees the headers of what it links (transitively) and nothing
# else: an include that the dependency table in README.md does not allow fails to compile. Each library's headers are
# linked into ${CMAKE_BINARY_DIR}/include/<target>/<folder>/, which keeps the includes in their usual form
# ("accounts/company_store.h") while a subfolder that is a target of its own (accounts/dialogs) stays out of its
# parent's view.

set(STOCKSPLIT_INCLUDE_ROOT ${CMAKE_BINARY_DIR}/include)

# Links the headers into the target's include root; links of headers since removed or renamed are taken away, so an
# include of one fails here as it would on a clean build.
function(stocksplit_publish_headers name folder)
    set(root ${STOCKSPLIT_INCLUDE_ROOT}/${name})
    set(wanted)
    foreach(header ${ARGN})
        get_filename_component(file ${header} NAME)
        set(link ${root}/${folder}/${file})
        list(APPEND wanted ${link})
        set(target "")
        if(IS_SYMLINK ${link})
            file(READ_SYMLINK ${link} target)
        endif()
        if(NOT target STREQUAL header)
            file(MAKE_DIRECTORY ${root}/${folder})
            file(CREATE_LINK ${header} ${link} SYMBOLIC)
        endif()
    endforeach()
    file(GLOB_RECURSE existing LIST_DIRECTORIES false ${root}/*)
    foreach(entry ${existing})
        if(NOT entry IN_LIST wanted)
            file(REMOVE ${entry})
        endif()
    endforeach()
    target_include_directories(${name} PUBLIC ${root})
endfunction()

# The folder of src/ that the calling CMakeLists.txt is in, for example "accounts/dialogs".
function(stocksplit_current_folder out)
    file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR})
    set(${out} ${folder} PARENT_SCOPE)
endfunction()

# stocksplit_library(NAME [EXCLUDE file...] [LINKS target...] [EXTRA_SOURCES file...])
# A static library of every .h and .cpp of the calling folder (not its subfolders), less the files EXCLUDE names
# (a program's main file), linking LINKS publicly.
function(stocksplit_library name)
    cmake_parse_arguments(ARG "" "" "EXCLUDE;LINKS;EXTRA_SOURCES" ${ARGN})
    stocksplit_current_folder(folder)
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    foreach(excluded ${ARG_EXCLUDE})
        list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${excluded})
    endforeach()
    add_library(${name} STATIC ${sources} ${headers} ${ARG_EXTRA_SOURCES})
    target_link_libraries(${name} PUBLIC stocksplit_common ${ARG_LINKS})
    stocksplit_publish_headers(${name} ${folder} ${headers})
    set_property(TARGET ${name} PROPERTY STOCKSPLIT_FOLDER src/${folder})
    set_property(GLOBAL APPEND PROPERTY STOCKSPLIT_TARGETS ${name})
endfunction()

# stocksplit_program(NAME SOURCE LINKS target...): an executable of one main file of the calling folder.
function(stocksplit_program name source)
    cmake_parse_arguments(ARG "" "" "LINKS" ${ARGN})
    stocksplit_current_folder(folder)
    add_executable(${name} ${source})
    target_link_libraries(${name} PRIVATE stocksplit_common ${ARG_LINKS})
    set_property(TARGET ${name} PROPERTY STOCKSPLIT_FOLDER src/${folder})
    set_property(GLOBAL APPEND PROPERTY STOCKSPLIT_TARGETS ${name})
endfunction()
