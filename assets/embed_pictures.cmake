# Writes OUTPUT, a C++ source holding every picture of pictures.cmake as a
# read-only byte array, its global and the lookup table.
#   cmake -DASSETS_DIR=<assets> -DOUTPUT=<file.cpp> -P embed_pictures.cmake
cmake_minimum_required(VERSION 3.25)  # script mode: if(IN_LIST) and the rest of today's rules
include(${ASSETS_DIR}/pictures.cmake)

string(REPEAT "[0-9a-f]" 48 line_pattern)
set(arrays "")
set(globals "")
set(table "")
set(table2x "")
# Appends to `arrays` the bytes of ${file} as the array data_${array}.
macro(embed_file file array)
  file(READ ${ASSETS_DIR}/${file} hex HEX)
  string(LENGTH "${hex}" hexLength)
  if(hexLength EQUAL 0)
    message(FATAL_ERROR "picture ${file} is empty")
  endif()
  # 24 bytes to a line, then every byte as 0xNN.
  string(REGEX REPLACE "(${line_pattern})" "\\1\n" bytes "${hex}")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${bytes}")
  string(APPEND arrays "// ${file}\nconst unsigned char data_${array}[] = {\n${bytes}};\n\n")
endmacro()
foreach(entry IN LISTS VDX_PICTURES)
  string(REPLACE "|" ";" fields "${entry}")
  list(GET fields 0 global)
  list(GET fields 1 file)
  list(GET fields 2 name)
  embed_file(${file} ${global})
  string(APPEND globals "const vdx::PictureBytes ${global}{data_${global}, sizeof data_${global}};\n")
  string(APPEND table "    {\"${name}\", \"${global}\", {data_${global}, sizeof data_${global}}},\n")
  if(global IN_LIST VDX_PICTURES_2X)
    string(REGEX REPLACE "\\.png$" "@2x.png" file2x "${file}")
    embed_file(${file2x} ${global}_2x)
    string(APPEND table2x "    {{data_${global}, sizeof data_${global}}, {data_${global}_2x, sizeof data_${global}_2x}},\n")
  endif()
endforeach()

set(source "// Generated from assets/ by assets/embed_pictures.cmake: do not edit.
#include \"ui/pictures.h\"

namespace {

${arrays}}  // namespace

${globals}
namespace vdx {
namespace {
constexpr PictureEntry kPictureTable[] = {
${table}};
constexpr PictureAt2x kPicture2xTable[] = {
${table2x}};
}  // namespace

std::span<const PictureEntry> pictureTable() { return kPictureTable; }
std::span<const PictureAt2x> picture2xTable() { return kPicture2xTable; }
}  // namespace vdx
")
file(WRITE ${OUTPUT} "${source}")
