# The merchant back-end's base address, checked when the build is configured (also as a script:
#   cmake -DCANTEEN_BASE_URL=... -P cmake/base_url_check.cmake
# which is how its test runs it).
#
# Plain http carries the password, the token and the payment codes in clear: it is for this machine
# alone (a local back-end for development), never for a shop's server.
if(CANTEEN_BASE_URL MATCHES "^[Hh][Tt][Tt][Pp]://([^/?#]*)")
  set(canteen_base_host "${CMAKE_MATCH_1}")
  string(REGEX REPLACE "^.*@" "" canteen_base_host "${canteen_base_host}")
  string(TOLOWER "${canteen_base_host}" canteen_base_host)
  if(canteen_base_host MATCHES "^\\[([^]]*)\\]")
    set(canteen_base_host "${CMAKE_MATCH_1}")
  else()
    string(REGEX REPLACE ":[0-9]*$" "" canteen_base_host "${canteen_base_host}")
  endif()
  if(NOT canteen_base_host MATCHES "^(localhost|::1|127\\.[0-9]+\\.[0-9]+\\.[0-9]+)$")
    message(FATAL_ERROR "CANTEEN_BASE_URL ${CANTEEN_BASE_URL}: plain http is only for this machine "
                        "(127.0.0.0/8, localhost, ::1); a shop's back-end needs an https address")
  endif()
endif()
