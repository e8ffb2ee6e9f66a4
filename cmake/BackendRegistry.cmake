# radiolet_backend_registry(AREA <area> OUTPUT <file> BACKENDS <name>... [ONLY_WHEN_NAMED <name>...]
#                           [MODULES <name>...] [TEST_ROWS])
# Writes the area's registry, plat::<area>::backendRegistry(): one row per backend in the order given,
# each declared by <area>/backends/<name>/<Name>Backend.h as plat::<area>::<name>::create and ::whyNot. A
# backend listed in MODULES is a module of its own instead (<area>/BackendModule.h): its row opens the
# module. TEST_ROWS: the rows that the area's testing/ library adds follow, in a build that links it
# (plat::<area>::testing::hook::backendRows, declared weak by <area>/BackendRegistry.h).
function(radiolet_backend_registry)
  cmake_parse_arguments(REGISTRY "TEST_ROWS" "AREA;OUTPUT" "BACKENDS;ONLY_WHEN_NAMED;MODULES" ${ARGN})
  set(BACKEND_AREA ${REGISTRY_AREA})
  set(BACKEND_INCLUDES "")
  set(BACKEND_ROWS "")
  list(LENGTH REGISTRY_BACKENDS BACKEND_COUNT)
  if(REGISTRY_TEST_ROWS)
    string(APPEND BACKEND_INCLUDES "#include \"backend_choice/TestRows.h\"\n")
    set(BACKEND_RESULT "backends::withTestRows(own, testing::hook::backendRows)")
  else()
    set(BACKEND_RESULT own)
  endif()
  foreach(name IN LISTS REGISTRY_BACKENDS)
    string(SUBSTRING ${name} 0 1 first)
    string(TOUPPER ${first} first)
    string(SUBSTRING ${name} 1 -1 rest)
    if(name IN_LIST REGISTRY_MODULES)
      if(NOT BACKEND_INCLUDES MATCHES "BackendModule.h")
        string(APPEND BACKEND_INCLUDES "#include \"${REGISTRY_AREA}/BackendModule.h\"\n")
      endif()
      # The row's functions, in a namespace of the backend's name as a built-in backend's are.
      string(APPEND BACKEND_INCLUDES "\nnamespace plat::${REGISTRY_AREA}::${name} {\n"
        "inline std::unique_ptr<Backend> create(backends::Asked how) { return moduleBackend(\"${name}\", how); }\n"
        "inline const char* whyNot() { return moduleWhyNot(); }\n"
        "}  // namespace plat::${REGISTRY_AREA}::${name}\n")
    else()
      string(APPEND BACKEND_INCLUDES "#include \"${REGISTRY_AREA}/backends/${name}/${first}${rest}Backend.h\"\n")
    endif()
    if(name IN_LIST REGISTRY_ONLY_WHEN_NAMED)
      set(only true)
    else()
      set(only false)
    endif()
    string(APPEND BACKEND_ROWS "    {\"${name}\", &${name}::create, &${name}::whyNot, ${only}},\n")
  endforeach()
  configure_file(${PROJECT_SOURCE_DIR}/cmake/BackendRegistry.cpp.in ${REGISTRY_OUTPUT} @ONLY)
endfunction()
