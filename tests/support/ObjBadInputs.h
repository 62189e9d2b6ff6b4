// OBJ texts the reader must refuse, with the line and the words its message must carry. Shared by
// the reader's tests and the command-line program's tests (which expect exit 2 and no output).
#pragma once

#include <string>
#include <vector>

struct ObjBadInput
{
  const char* name;     // also usable as a file name
  const char* text;
  int line;             // 0: the error belongs to the whole file
  const char* message;  // a part of the expected message
};

inline const std::vector<ObjBadInput>& ObjBadInputs()
{
  static const std::vector<ObjBadInput> cases = {
    {"empty", "", 0, "empty"},
    {"only_comments", "# nothing\n\n   \n", 0, "empty"},
    {"no_faces", "v 0 0 0\nv 1 0 0\nv 0 1 0\n", 0, "no faces"},
    {"malformed_number", "v 0 0 0\nv 1 0x 0\nv 0 1 0\nf 1 2 3\n", 2, "malformed number '0x'"},
    {"control_bytes_escaped", "v 0 0 0\nv 1 \x01\x1b[2J 0\nv 0 1 0\nf 1 2 3\n", 2, "malformed number '\\x01\\x1b[2J'"},
    {"bytes_not_utf8_escaped", "v 0 0 0\nv 1 \xc3\xa9\x9b 0\nv 0 1 0\nf 1 2 3\n", 2, "malformed number '\xc3\xa9\\x9b'"},
    {"lone_cr_line_ends", "v 0 0 0\rv 1 0x 0\rv 0 1 0\rf 1 2 3\r", 2, "malformed number '0x'"},
    {"mixed_line_ends", "v 0 0 0\r\nv 1 0 0\rv 0 1 0\n\rf 1 2 4\r", 5, "out of range"},
    {"word_for_number", "v 0 0 0\nv 1 abc 0\nv 0 1 0\nf 1 2 3\n", 2, "malformed number 'abc'"},
    {"two_coordinates", "v 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n", 1, "three coordinates"},
    {"nan_coordinate", "v 0 0 0\nv 1 0 0\nv nan 1 0\nf 1 2 3\n", 3, "non-finite coordinate 'nan'"},
    {"inf_coordinate", "v 0 0 0\nv 1 0 -inf\nv 0 1 0\nf 1 2 3\n", 2, "non-finite"},
    {"overflowing_coordinate", "v 0 0 1e999\nv 1 0 0\nv 0 1 0\nf 1 2 3\n", 1, "non-finite"},
    {"index_out_of_range", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 4\n", 4, "out of range"},
    {"index_beyond_any_size", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 99999999999999999999\n", 4, "out of range"},
    {"index_zero", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 0 1 2\n", 4, "out of range"},
    {"negative_index_too_far", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf -1 -2 -4\n", 4, "out of range"},
    {"index_most_negative", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 -9223372036854775808\n", 4,
     "vertex index -9223372036854775808 out of range (3 vertices so far)"},
    {"malformed_corner", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2x 3\n", 4, "malformed face corner '2x'"},
    {"malformed_texture_index", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1/a 2 3\n", 4, "malformed face corner"},
    {"two_corners", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2\n", 4, "fewer than three"},
    {"repeated_vertex", "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nf 1 2 3 2\n", 5, "repeats vertex 2"},
    {"third_face_on_edge",
     "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 -1 0\nv 0 0 1\nf 1 2 3\nf 2 1 4\nf 1 2 5\n", 8, "third face"},
    {"inconsistent_orientation",
     "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 2 0 0\nf 1 2 3 4\nf 2 3 5\n", 7, "inconsistent face orientation"},
    {"crease_out_of_range", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\nt crease 2/1/0 0 3 1.0\n", 5, "out of range"},
    {"crease_not_an_edge",
     "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nf 1 2 3 4\nt crease 2/1/0 0 2 1.0\n", 6, "no edge"},
    {"crease_malformed_value", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\nt crease 2/1/0 0 1 x\n", 5, "malformed number 'x'"},
    {"crease_wrong_count", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\nt crease 2/1/0 0 1\n", 5, "counted"},
    // A fault of the faces is named only once the whole file is read: a malformed line after it
    // comes first, and of two face faults the third face comes before an earlier orientation.
    {"malformed_line_after_a_face_fault", "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 -1 0\nf 1 2 3\nf 1 2 4\nv 1 zz 0\n", 7,
     "malformed number 'zz'"},
    {"third_face_after_an_orientation_fault",
     "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 -1 0\nv 0 0 1\nv 1 1 1\nf 1 2 3\nf 3 1 4\nf 4 1 6\nf 2 1 5\nf 1 2 6\n", 11,
     "edge 1-2 would get a third face (it bounds the faces on lines 7 and 10)"},
  };
  return cases;
}
