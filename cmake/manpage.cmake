# Writes a tool's man page from the page's own text and what the tool prints for its help
# option: the synopsis and the options come from the help text, so that the man page and
# the help cannot say different things. Run at build time, after the tool is built:
#
#   cmake -DTOOL=<built tool> -DNAME=<tool name> -DHELP=<help option> -DVERSION=<version>
#         -DPAGE=<name.1.in> -DOUTPUT=<name.1> -P manpage.cmake
#
# In the page, @SYNOPSIS@ and @OPTIONS@ stand for the bodies of those sections, @VERSION@
# for the version. The help text is read line by line:
#   "usage: ..."   (either case) a synopsis line; the lines after it that begin with spaces
#                  and the tool's name are synopsis lines too
#   "  -x ARG  ..."  an option: two spaces, the option as it is written (words apart by one
#                  space), two spaces or more, and its description
#   "      ..."    more than two spaces, after an option: its description goes on, laid out
#                  as in the help
#   anything else  ends the option; the page's own text says what it needs to
cmake_minimum_required(VERSION 3.20)
foreach(input TOOL NAME HELP VERSION PAGE OUTPUT)
  if(NOT DEFINED ${input})
    message(FATAL_ERROR "manpage.cmake needs -D${input}=...")
  endif()
endforeach()

execute_process(COMMAND "${TOOL}" "${HELP}" OUTPUT_VARIABLE helpOut ERROR_VARIABLE helpErr RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${NAME} ${HELP} ended with ${status}: ${helpErr}")
endif()
# The help names the tool by the path it was started with.
string(REPLACE "${TOOL}" "${NAME}" help "${helpOut}${helpErr}")

# Semicolons and brackets would be read as list syntax: they travel as control characters.
string(ASCII 29 semicolon)
string(ASCII 30 openBracket)
string(ASCII 31 closeBracket)
string(REPLACE ";" "${semicolon}" help "${help}")
string(REPLACE "[" "${openBracket}" help "${help}")
string(REPLACE "]" "${closeBracket}" help "${help}")
string(REGEX REPLACE "\n$" "" help "${help}")
string(REPLACE "\n" ";" lines "${help}")

# Text as roff reads it: backslashes and hyphens written out, no line taken for a request.
function(roff_text text out)
  string(REPLACE "\\" "\\e" text "${text}")
  string(REPLACE "-" "\\-" text "${text}")
  string(REGEX REPLACE "^([.'])" "\\\\&\\1" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# An option as the help writes it: the option words bold, their arguments italic.
function(roff_option tag out)
  string(REPLACE " " ";" words "${tag}")
  set(formatted "")
  foreach(word IN LISTS words)
    roff_text("${word}" word)
    if(word MATCHES "^\\\\-")
      list(APPEND formatted "\\fB${word}\\fR")
    elseif(word MATCHES "^[(]")
      list(APPEND formatted "${word}")
    else()
      list(APPEND formatted "\\fI${word}\\fR")
    endif()
  endforeach()
  list(JOIN formatted " " formatted)
  set(${out} "${formatted}" PARENT_SCOPE)
endfunction()

set(synopsis "")
set(options "")
set(state none)
set(description "")

# The option being read goes into the options: its first line of description beside it,
# the lines after that laid out as in the help.
macro(finish_option)
  if(state STREQUAL "option")
    string(APPEND options ".TP\n${optionTag}\n")
    set(lineNumber 0)
    foreach(text IN LISTS description)
      roff_text("${text}" text)
      if(lineNumber EQUAL 1)
        string(APPEND options ".nf\n")
      endif()
      string(APPEND options "${text}\n")
      math(EXPR lineNumber "${lineNumber} + 1")
    endforeach()
    if(lineNumber GREATER 1)
      string(APPEND options ".fi\n")
    endif()
  endif()
  set(description "")
endmacro()

foreach(line IN LISTS lines)
  set(usage "")
  if(line MATCHES "^[Uu][Ss][Aa][Gg][Ee]: *(.*)$")
    set(usage "${CMAKE_MATCH_1}")
  elseif(state STREQUAL "usage" AND line MATCHES "^ +(${NAME}( .*)?)$")
    set(usage "${CMAKE_MATCH_1}")
  endif()
  if(NOT usage STREQUAL "")
    finish_option()
    set(state usage)
    string(REGEX REPLACE "^${NAME}" "" words "${usage}")
    roff_text("${words}" words)
    string(APPEND synopsis "\\fB${NAME}\\fR${words}\n")
  elseif(line MATCHES "^  ((([^ ]| [^ ])+) *)(.*)$")
    finish_option()
    set(state option)
    set(tag "${CMAKE_MATCH_2}")
    set(text "${CMAKE_MATCH_4}")
    string(LENGTH "  ${CMAKE_MATCH_1}" column)
    roff_option("${tag}" optionTag)
    if(NOT text STREQUAL "")
      list(APPEND description "${text}")
    endif()
  elseif(state STREQUAL "option" AND line MATCHES "^   +[^ ]")
    # Laid out as in the help: the indentation beyond the description's column is kept.
    string(REGEX MATCH "^ *" indent "${line}")
    string(LENGTH "${indent}" indentLength)
    if(indentLength GREATER column)
      string(SUBSTRING "${line}" ${column} -1 line)
    else()
      string(STRIP "${line}" line)
    endif()
    list(APPEND description "${line}")
  else()
    finish_option()
    set(state none)
  endif()
endforeach()
finish_option()

if(synopsis STREQUAL "" OR options STREQUAL "")
  message(FATAL_ERROR "${NAME} ${HELP} gives no usage line or no options")
endif()
set(SYNOPSIS ".nf\n${synopsis}.fi")
string(REGEX REPLACE "\n$" "" OPTIONS "${options}")
foreach(part SYNOPSIS OPTIONS)
  string(REPLACE "${semicolon}" ";" ${part} "${${part}}")
  string(REPLACE "${openBracket}" "[" ${part} "${${part}}")
  string(REPLACE "${closeBracket}" "]" ${part} "${${part}}")
endforeach()
configure_file("${PAGE}" "${OUTPUT}" @ONLY)
