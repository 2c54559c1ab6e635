/* Splinter cages from line drawings, as a host builds and reads them. */
#include <math.h>
#include <stdalign.h>
#include <stddef.h>
#include <stdint.h>

#include "check.h"
#include "vossic.h"

/* Paints small line drawings in memory, has the library turn their closed cells into prisms, and
   checks the resulting polygon mesh. A test clears a Drawing, draws marked squares and lines,
   wraps it with image_of, takes parameters from placed, and reads the cage through a view before
   destroying it. Meshes are judged by their counts and by how directed edges pair up, since a
   closed surface walks each edge equally often both ways. Refusals are judged by status, message
   and an untouched output pointer. The assertions here pin the struct layouts at compile time. */
_Static_assert(sizeof(VossicSplinterImage) == 24 && alignof(VossicSplinterImage) == 8, "image");
/* Two 4-byte sides, a pointer and a size_t give 4 + 4 + 8 + 8 = 24, which holds where pointers and
   size_t take 8 bytes. */
_Static_assert(offsetof(VossicSplinterImage, height) == 4, "image");
_Static_assert(offsetof(VossicSplinterImage, pixels) == 8, "image");
_Static_assert(offsetof(VossicSplinterImage, pixel_count) == 16, "image");
_Static_assert(sizeof(VossicSplinterImageParameters) == 56 && alignof(VossicSplinterImageParameters) == 8,
               "image parameters");
/* Two vectors of three doubles fill 48 bytes; the one-byte flag follows and is padded to 56 to
   keep the 8-byte alignment. */
_Static_assert(offsetof(VossicSplinterImageParameters, origin) == 24, "image parameters");
_Static_assert(offsetof(VossicSplinterImageParameters, skip_straightening) == 48, "image parameters");

/* Neither side of a drawing may exceed this: the buffer is sized by it and the drawing helpers do
   not check. */
enum { kMaxSide = 40 };

typedef struct Drawing {
  uint32_t width;
  uint32_t height;
  uint8_t pixels[kMaxSide * kMaxSide * 3];
} Drawing;

static void set_pixel(Drawing* d, uint32_t x, uint32_t y, uint8_t b0, uint8_t b1, uint8_t b2) {
  /* Rows are packed by the drawing's own width, not by kMaxSide: at width 20, pixel (5, 5) starts
     at byte 3 * 105 = 315. The width must therefore be set before anything is drawn. */
  uint8_t* p = d->pixels + 3 * (y * d->width + x);
  p[0] = b0;
  p[1] = b1;
  p[2] = b2;
}

static void blank(Drawing* d, uint32_t width, uint32_t height) {
  d->width = width;
  d->height = height;
  /* Whitens the whole buffer whatever the size, so this has to come before any drawing. */
  memset(d->pixels, 255, sizeof d->pixels);
}

/* A black line along a row or a column, both ends included. */
static void line(Drawing* d, uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1) {
  /* Needs x0 <= x1 and y0 <= y1; with ends in the wrong order the loops do not run and nothing is
     drawn. */
  uint32_t x, y;
  for (y = y0; y <= y1; ++y)
    for (x = x0; x <= x1; ++x) set_pixel(d, x, y, 0, 0, 0);
}

/* A square outline with red marks at its corners. */
static void marked_square(Drawing* d, uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1) {
  line(d, x0, y0, x1, y0);
  line(d, x0, y1, x1, y1);
  line(d, x0, y0, x0, y1);
  line(d, x1, y0, x1, y1);
  /* The marks come after the lines, which would otherwise paint the corners black again. */
  set_pixel(d, x0, y0, 255, 0, 0);
  set_pixel(d, x1, y0, 255, 0, 0);
  set_pixel(d, x0, y1, 255, 0, 0);
  set_pixel(d, x1, y1, 255, 0, 0);
}

/* The image borrows the drawing's pixels, so the drawing must outlive it. */
static VossicSplinterImage image_of(const Drawing* d) {
  VossicSplinterImage image;
  image.width = d->width;
  image.height = d->height;
  image.pixels = d->pixels;
  /* Counted in pixels, not bytes: a 20 x 20 drawing gives 400, though it holds 1200 bytes. */
  image.pixel_count = (size_t)d->width * d->height;
  return image;
}

static VossicSplinterImageParameters placed(double x, double y, double z, uint8_t skip) {
  VossicSplinterImageParameters parameters;
  /* The origin keeps its default of zero, on which the coordinate checks rely. */
  CHECK(vossic_splinter_image_parameters_default(&parameters) == VOSSIC_STATUS_OK);
  parameters.size.x = x;
  parameters.size.y = y;
  parameters.size.z = z;
  parameters.skip_straightening = skip;
  return parameters;
}

/* How often the directed edge (a, b) occurs along the cage's polygons. */
static int uses_of(const VossicPolygonMeshView* view, uint32_t a, uint32_t b) {
  /* Polygons lie end to end in one vertex list; start is where the current one begins, advanced by
     each size. */
  size_t polygon, start = 0;
  int uses = 0;
  for (polygon = 0; polygon < view->polygon_size_count; ++polygon) {
    uint32_t size = view->polygon_sizes[polygon], k;
    for (k = 0; k < size; ++k) {
      /* The remainder closes the polygon: with 4 vertices, k = 3 pairs the last with the first. */
      if (view->polygon_vertices[start + k] == a && view->polygon_vertices[start + (k + 1) % size] == b) ++uses;
    }
    start += size;
  }
  return uses;
}

/* Every directed edge occurs `once_only` ? exactly once : as often as its
 * reverse. */
static int edges_pair_up(const VossicPolygonMeshView* view, int once_only) {
  size_t polygon, start = 0;
  for (polygon = 0; polygon < view->polygon_size_count; ++polygon) {
    uint32_t size = view->polygon_sizes[polygon], k;
    for (k = 0; k < size; ++k) {
      uint32_t a = view->polygon_vertices[start + k], b = view->polygon_vertices[start + (k + 1) % size];
      int forward = uses_of(view, a, b), backward = uses_of(view, b, a);
      /* A wall shared by two prisms is present once per prism, so its edges may occur twice each
         way; once_only rules that out for separate prisms. */
      if (forward != backward || (once_only && forward != 1)) return 0;
    }
    start += size;
  }
  /* A view without polygons also ends here, so callers check the counts as well. */
  return 1;
}

/* The lines are drawn at pixels 5 and 14, and the drawing is scaled to one unit per pixel, so a
   corner may be one pixel off. */
static int near_line(double value) { return fabs(value - 5.0) <= 1.0 || fabs(value - 14.0) <= 1.0; }

static void a_square_becomes_a_box(void) {
  static Drawing d;
  VossicSplinterImage image;
  VossicSplinterImageParameters parameters = placed(20, 20, 1, 1);
  VossicPolygonMesh* cage = NULL;
  VossicPolygonMeshView view;
  size_t i;
  blank(&d, 20, 20);
  marked_square(&d, 5, 5, 14, 14);
  image = image_of(&d);
  CHECK(vossic_splinters_from_image(&image, &parameters, &cage) == VOSSIC_STATUS_OK);
  CHECK(vossic_polygon_mesh_view(cage, &view) == VOSSIC_STATUS_OK);
  /* Four corners on two levels make 8 positions; top, bottom and four sides make 6 polygons of 4
     vertices, 24 entries. */
  CHECK(view.position_count == 8 && view.polygon_size_count == 6 && view.polygon_vertex_count == 24);
  for (i = 0; i < view.position_count; ++i) {
    CHECK(near_line(view.positions[i].x) && near_line(view.positions[i].y));
    CHECK(view.positions[i].z == 0.0 || view.positions[i].z == -1.0);
  }
  for (i = 0; i < view.polygon_size_count; ++i) CHECK(view.polygon_sizes[i] == 4);
  CHECK(edges_pair_up(&view, 1));
  vossic_polygon_mesh_destroy(cage);
}

static void two_squares_share_a_wall(void) {
  static Drawing d;
  uint8_t skip;
  blank(&d, 30, 20);
  marked_square(&d, 5, 5, 14, 14);
  /* Starts at column 14, where the first square ends, so both draw the same wall and its two
     marks. */
  marked_square(&d, 14, 5, 23, 14);
  /* The counts must be the same with straightening and without it. */
  for (skip = 0; skip <= 1; ++skip) {
    VossicSplinterImage image = image_of(&d);
    VossicSplinterImageParameters parameters = placed(30, 20, 1, skip);
    VossicPolygonMesh* cage = NULL;
    VossicPolygonMeshView view;
    CHECK(vossic_splinters_from_image(&image, &parameters, &cage) == VOSSIC_STATUS_OK);
    CHECK(vossic_polygon_mesh_view(cage, &view) == VOSSIC_STATUS_OK);
    /* The six distinct corners on two levels are stored once, giving 12 positions, while each
       prism has its own 6 polygons: 12 in all, with 48 entries. */
    CHECK(view.position_count == 12 && view.polygon_size_count == 12 && view.polygon_vertex_count == 48);
    CHECK(edges_pair_up(&view, 0));
    vossic_polygon_mesh_destroy(cage);
  }
}

static void lines_between_cells_make_no_face(void) {
  static Drawing joined, ring;
  VossicSplinterImageParameters parameters = placed(40, 40, 1, 1);
  VossicSplinterImage image;
  VossicPolygonMesh* cage = NULL;
  VossicPolygonMeshView view;
  size_t i;

  /* Two cells joined corner to corner: two prisms of four-sided tops. */
  blank(&joined, 40, 20);
  marked_square(&joined, 3, 5, 12, 14);
  marked_square(&joined, 25, 5, 34, 14);
  /* Fills columns 13 to 24, exactly the gap between the corners at 12 and 25. */
  line(&joined, 13, 5, 24, 5);
  image = image_of(&joined);
  CHECK(vossic_splinters_from_image(&image, &parameters, &cage) == VOSSIC_STATUS_OK);
  CHECK(vossic_polygon_mesh_view(cage, &view) == VOSSIC_STATUS_OK);
  /* Twice the 8 positions and 6 polygons of a single box: the joining line adds nothing. */
  CHECK(view.position_count == 16 && view.polygon_size_count == 12);
  for (i = 0; i < view.polygon_size_count; ++i) CHECK(view.polygon_sizes[i] == 4);
  CHECK(edges_pair_up(&view, 1));
  vossic_polygon_mesh_destroy(cage);

  /* An inner square joined to its cell by one line: the inner square and
   * the ring around it, whose top walks the line once each way. */
  blank(&ring, 30, 30);
  marked_square(&ring, 3, 3, 26, 26);
  marked_square(&ring, 10, 10, 18, 18);
  line(&ring, 18, 14, 26, 14);
  /* The line meets both squares in the middle of a side. Marks there make corners of the two ends,
     which splits each side and gives both squares 5 walls. */
  set_pixel(&ring, 18, 14, 255, 0, 0);
  set_pixel(&ring, 26, 14, 255, 0, 0);
  image = image_of(&ring);
  /* The pointer still holds the mesh destroyed above. */
  cage = NULL;
  CHECK(vossic_splinters_from_image(&image, &parameters, &cage) == VOSSIC_STATUS_OK);
  CHECK(vossic_polygon_mesh_view(cage, &view) == VOSSIC_STATUS_OK);
  /* Tops and bottoms of the two faces, then the sides: the 5 inner walls
   * twice (one per prism), the 5 outer walls and the line twice. */
  CHECK(view.polygon_size_count == 4 + 10 + 5 + 2);
  /* The inner face has 5 corners; the ring's has 5 outer, 5 inner and 2 for the line walked both
     ways. Summing them accepts the faces in either order, and the size test guards the two reads. */
  CHECK(view.polygon_size_count >= 2 && view.polygon_sizes[0] + view.polygon_sizes[1] == 5 + 12);
  CHECK(edges_pair_up(&view, 0));
  vossic_polygon_mesh_destroy(cage);
}

/* One bad input and the exact refusal expected. The pixel count is kept apart from the sides so
   that a case can make them disagree. */
struct FailureCase {
  const char* name;
  uint32_t width, height;
  size_t pixel_count;
  int null_pixels;
  double origin_x;
  VossicStatus status;
  const char* message;
};

static void refusals_leave_the_slot_alone(void) {
  static Drawing white;
  static const struct FailureCase cases[] = {
      {"no columns", 0, 5, 0, 1, 0.0, 38, "image has no pixels"},
      {"three pixels for 2 x 2", 2, 2, 3, 0, 0.0, 7, "pixel count differs from width times height"},
      {"no pixels with a null pointer reach the tool", 2, 2, 0, 1, 0.0, 7,
       "pixel count differs from width times height"},
      {"infinite origin", 2, 2, 4, 0, INFINITY, 8, "non-finite value"},
      {"all white", 20, 20, 400, 0, 0.0, 39, "empty layer"},
      {"null pixels", 2, 2, 4, 1, 0.0, 1, "pixels is null"},
      {"pixels beyond the address space", 2, 2, SIZE_MAX / 2, 0, 0.0, 2,
       "pixels count 9223372036854775807 exceeds the address space"},
  };
  size_t i;
  blank(&white, 20, 20);
  for (i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    const struct FailureCase* c = &cases[i];
    VossicSplinterImage image;
    VossicSplinterImageParameters parameters = placed(1, 1, 1, 1);
    /* A non-null marker, only compared and never dereferenced: a refusal that wrote anything else
       to the slot, even null, would show. */
    VossicPolygonMesh* cage = (VossicPolygonMesh*)(uintptr_t)0x1000;
    VossicErrorDetails details;
    VossicStatus status;
    image.width = c->width;
    image.height = c->height;
    /* A null pointer matters only with a non-zero count: for 2 x 2, a count of 0 is refused as a
       wrong count, a count of 4 as null pixels. */
    image.pixels = c->null_pixels ? NULL : white.pixels;
    image.pixel_count = c->pixel_count;
    parameters.origin.x = c->origin_x;
    status = vossic_splinters_from_image(&image, &parameters, &cage);
    if (status != c->status) {
      /* Counted by hand, so that the printed line can name the case. */
      fprintf(stderr, "%s: status %d\n", c->name, (int)status);
      ++check_failures;
    }
    CHECK_STR(vossic_last_error_message(), c->message);
    CHECK(vossic_last_error_details(&details) == 0 && details.first_detail == 0 && details.second_detail == 0);
    CHECK(cage == (VossicPolygonMesh*)(uintptr_t)0x1000);
  }
}

static void pointers_are_checked_in_order(void) {
  /* The 64-bit member aligns the storage to 8 bytes, so an offset of 4 is certain to be
     misaligned; a plain byte array would promise no alignment. */
  static union {
    uint64_t aligned;
    unsigned char bytes[128];
  } storage;
  /* This image has no pixels and would be refused itself, yet the calls below report their
     pointers: those are checked before the content. */
  VossicSplinterImage image = {0, 0, NULL, 0};
  VossicSplinterImageParameters parameters = placed(1, 1, 1, 1);
  VossicPolygonMesh* cage = NULL;
  /* All three pointers are null and the first is named; the next call likewise reports the
     misaligned image ahead of the two nulls. */
  CHECK(vossic_splinters_from_image(NULL, NULL, NULL) == 1);
  CHECK_STR(vossic_last_error_message(), "image is null");
  CHECK(vossic_splinters_from_image((const VossicSplinterImage*)(void*)(storage.bytes + 4), NULL, NULL) == 2);
  CHECK_STR(vossic_last_error_message(), "image is misaligned");
  CHECK(vossic_splinters_from_image(&image, NULL, &cage) == 1);
  CHECK_STR(vossic_last_error_message(), "parameters is null");
  CHECK(vossic_splinters_from_image(&image, &parameters, NULL) == 1);
  CHECK_STR(vossic_last_error_message(), "cage is null");
  CHECK(vossic_splinters_from_image(&image, &parameters, (VossicPolygonMesh**)(void*)(storage.bytes + 4)) == 2);
  CHECK_STR(vossic_last_error_message(), "cage is misaligned");
}

static void defaults(void) {
  VossicSplinterImageParameters parameters;
  /* Filled with a pattern that matches no default, so a field left unset cannot pass. */
  memset(&parameters, 0xCD, sizeof parameters);
  CHECK(vossic_splinter_image_parameters_default(&parameters) == VOSSIC_STATUS_OK);
  CHECK(parameters.size.x == 1.0 && parameters.size.y == 1.0 && parameters.size.z == 1.0);
  CHECK(parameters.origin.x == 0.0 && parameters.origin.y == 0.0 && parameters.origin.z == 0.0);
  CHECK(parameters.skip_straightening == 1);
  CHECK(vossic_splinter_image_parameters_default(NULL) == 1);
  CHECK_STR(vossic_last_error_message(), "parameters is null");
}

static void the_same_drawing_gives_the_same_bytes(void) {
  static Drawing d;
  VossicSplinterImage image;
  /* 0.3, -1.7 and 0.05 have no exact binary form, so any difference in rounding between the runs
     would reach the bytes. The last argument turns straightening on. */
  VossicSplinterImageParameters parameters = placed(0.3, -1.7, 0.05, 0);
  VossicPolygonMesh* cages[2] = {NULL, NULL};
  VossicPolygonMeshView views[2];
  int run;
  blank(&d, 30, 20);
  marked_square(&d, 5, 5, 14, 14);
  marked_square(&d, 14, 5, 23, 14);
  /* An extra mark partway down the shared wall, between its ends at rows 5 and 14. */
  set_pixel(&d, 14, 9, 255, 0, 0);
  image = image_of(&d);
  for (run = 0; run < 2; ++run) {
    CHECK(vossic_splinters_from_image(&image, &parameters, &cages[run]) == VOSSIC_STATUS_OK);
    CHECK(vossic_polygon_mesh_view(cages[run], &views[run]) == VOSSIC_STATUS_OK);
  }
  /* The lengths below come from the first view and fit the second only if the counts agree. */
  CHECK(views[0].position_count == views[1].position_count &&
        views[0].polygon_vertex_count == views[1].polygon_vertex_count &&
        views[0].polygon_size_count == views[1].polygon_size_count);
  /* Comparing bytes is stricter than comparing values: 0.0 and -0.0 would differ. */
  CHECK(memcmp(views[0].positions, views[1].positions, views[0].position_count * sizeof(VossicVector3)) == 0);
  CHECK(memcmp(views[0].polygon_sizes, views[1].polygon_sizes, views[0].polygon_size_count * 4) == 0);
  CHECK(memcmp(views[0].polygon_vertices, views[1].polygon_vertices, views[0].polygon_vertex_count * 4) == 0);
  /* Both cages live until here because the views point into them. */
  vossic_polygon_mesh_destroy(cages[0]);
  vossic_polygon_mesh_destroy(cages[1]);
}

int main(void) {
  a_square_becomes_a_box();
  two_squares_share_a_wall();
  lines_between_cells_make_no_face();
  refusals_leave_the_slot_alone();
  pointers_are_checked_in_order();
  defaults();
  the_same_drawing_gives_the_same_bytes();
  CHECK_DONE();
}
