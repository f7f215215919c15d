# The sample level's scene among the indexed draws of a frame's device calls
# (the call log's DrawIndexedPrimitive lines), told apart by their triangles:
# a quad 2 (the ground, a roof), a building's four sides 20, a marked prop's
# five faces 26 (a robot part's too). Sets quads, sides and props, and others to the draws that
# are no strip of the scene.
function(count_sample_draws draws)
  set(q 0)
  set(s 0)
  set(p 0)
  set(o "")
  foreach(d IN LISTS draws)
    string(REGEX MATCH "[0-9]+\\)$" n "${d}")
    string(REPLACE ")" "" n "${n}")
    if(n EQUAL 2)
      math(EXPR q "${q} + 1")
    elseif(n EQUAL 20)
      math(EXPR s "${s} + 1")
    elseif(n EQUAL 26)
      math(EXPR p "${p} + 1")
    else()
      list(APPEND o "${d}")
    endif()
  endforeach()
  set(quads ${q} PARENT_SCOPE)
  set(sides ${s} PARENT_SCOPE)
  set(props ${p} PARENT_SCOPE)
  set(others "${o}" PARENT_SCOPE)
endfunction()
