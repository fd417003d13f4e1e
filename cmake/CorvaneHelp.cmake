# The help and the manual, made from the help pages (docs/help/: the pages, style.css and contents.txt) and the
# pictures taken from the running programs: the collection corvane3.qhc with its compressed pages corvane3.qch,
# and "Corvane 3 Manual.pdf", all beside the programs in shell/ and installed with them.
set(CORVANE_HELP_PAGES ${PROJECT_SOURCE_DIR}/docs/help CACHE PATH "The folder of the help pages")

find_package(Qt6 REQUIRED COMPONENTS Help Sql)
if(TARGET Qt6::qhelpgenerator)
  set(corvane_help_compiler $<TARGET_FILE:Qt6::qhelpgenerator>)
else()
  find_program(corvane_help_compiler qhelpgenerator PATHS /usr/lib/qt6/libexec /usr/lib/qt6/bin REQUIRED)
endif()

add_library(corvane_help_pages STATIC ${PROJECT_SOURCE_DIR}/tools/help/help_pages.cpp)
target_include_directories(corvane_help_pages PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(corvane_help_pages PUBLIC Qt6::Gui)

add_executable(make_help_project ${PROJECT_SOURCE_DIR}/tools/help/make_help_project.cpp)
target_link_libraries(make_help_project PRIVATE corvane_help_pages)
add_executable(settle_help_collection ${PROJECT_SOURCE_DIR}/tools/help/settle_help_collection.cpp)
target_link_libraries(settle_help_collection PRIVATE Qt6::Sql)
add_executable(make_manual ${PROJECT_SOURCE_DIR}/tools/help/make_manual.cpp)
target_link_libraries(make_manual PRIVATE corvane_help_pages Qt6::Gui)
add_executable(make_help_pictures ${PROJECT_SOURCE_DIR}/tools/pictures/make_help_pictures.cpp)
target_link_libraries(make_help_pictures PRIVATE corvane_shell hollin_gui corvane_territory_builder)

set(corvane_programs ${PROJECT_BINARY_DIR}/shell)
set(corvane_help_project ${PROJECT_BINARY_DIR}/help)
set(corvane_pictures ${PROJECT_BINARY_DIR}/help-pictures)
set(CORVANE_HELP_FILES ${corvane_programs}/corvane3.qhc ${corvane_programs}/corvane3.qch CACHE INTERNAL "")
set(CORVANE_MANUAL "${corvane_programs}/Corvane 3 Manual.pdf" CACHE INTERNAL "")

# The pictures follow the programs: taken again whenever the simulator's or the test program's code changes. A
# picture is written only when it comes out different, and "changed" touched with it, so that the help and the
# manual are made again only when a picture (or a page) did change.
add_custom_command(
  OUTPUT ${corvane_pictures}/taken
  BYPRODUCTS ${corvane_pictures}/changed
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen $<TARGET_FILE:make_help_pictures> ${corvane_pictures}
  COMMAND ${CMAKE_COMMAND} -E touch ${corvane_pictures}/taken
  DEPENDS make_help_pictures
  COMMENT "Taking the help's pictures from the running programs")
add_custom_target(help_pictures DEPENDS ${corvane_pictures}/taken)

file(GLOB corvane_help_sources CONFIGURE_DEPENDS ${CORVANE_HELP_PAGES}/*.html ${CORVANE_HELP_PAGES}/*.css
     ${CORVANE_HELP_PAGES}/contents.txt)
add_custom_command(
  OUTPUT ${CORVANE_HELP_FILES}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${corvane_help_project}
  COMMAND $<TARGET_FILE:make_help_project> ${CORVANE_HELP_PAGES} ${corvane_pictures} ${corvane_help_project}
          ${corvane_programs}
  COMMAND ${corvane_help_compiler} -s ${corvane_help_project}/corvane3.qhp -o ${corvane_programs}/corvane3.qch
  COMMAND ${corvane_help_compiler} -s ${corvane_programs}/corvane3.qhcp -o ${corvane_programs}/corvane3.qhc
  COMMAND ${CMAKE_COMMAND} -E rm -f ${corvane_programs}/corvane3.qhcp
  COMMAND $<TARGET_FILE:settle_help_collection> ${corvane_programs}/corvane3.qhc
  DEPENDS make_help_project settle_help_collection ${corvane_pictures}/changed ${corvane_help_sources}
  COMMENT "Compiling the help")
add_custom_command(
  OUTPUT ${CORVANE_MANUAL}
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen $<TARGET_FILE:make_manual> ${corvane_help_project}
          ${CORVANE_MANUAL}
  DEPENDS make_manual ${CORVANE_HELP_FILES}
  COMMENT "Printing the manual")
add_custom_target(help_and_manual ALL DEPENDS ${CORVANE_HELP_FILES} ${CORVANE_MANUAL})
add_dependencies(help_and_manual help_pictures)

# Installed as the programs run in the build: one folder holding both programs and what they look for beside
# themselves (the help, the manual, the demonstration territory, the alert sounds, the Web menu's pages).
set(CORVANE_INSTALL_DIR corvane3 CACHE STRING "The programs' folder under the install prefix")
install(TARGETS corvane3 hollin RUNTIME DESTINATION ${CORVANE_INSTALL_DIR})
install(FILES ${CORVANE_HELP_FILES} ${CORVANE_MANUAL} ${corvane_programs}/default.trk ${corvane_programs}/default.txt
              ${corvane_programs}/default.tds DESTINATION ${CORVANE_INSTALL_DIR})
install(DIRECTORY ${corvane_programs}/ DESTINATION ${CORVANE_INSTALL_DIR} FILES_MATCHING PATTERN "*.wav"
        PATTERN "web/*.html" PATTERN "CMakeFiles" EXCLUDE PATTERN "*_autogen" EXCLUDE)
