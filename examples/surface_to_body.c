/*
 * From a surface file to a breaking body: the whole toolchain of libvossic in
 * one host program, through the public C header only.
 *
 * A closed triangle (or polygon) surface is read from a Wavefront OBJ or OFF
 * file, or built in code: a rounded shape of two lobes and a waist. It is
 * verified, caged, the cage filled with tetrahedra, the surface embedded in
 * them with inner faces on the cuts, and the body dropped onto a held steel
 * floor, at a scene scale that keeps the run inside the library's world
 * region. Every frame the surface follows the body; the inner faces show
 * where fracture opens it. One line per stage gives its time and sizes, one
 * line per frame its time, face events and shown inner faces, and a summary
 * ends the run.
 *
 *   vossic_surface_to_body [SURFACE.obj|SURFACE.off] [--edge L] [--material NAME]
 *                          [--workers N] [--frames N] [--substeps N]
 *                          [--output DIR [--every N]] [--help]
 *
 * Exit status: 0 after a run or --help, 1 for a surface the tools cannot use
 * or a failed library call or file write, 2 for a bad command line, 130 when
 * Ctrl-C stopped the run.
 */
#define _POSIX_C_SOURCE 200809L

#include <errno.h>
#include <math.h>
#include <pthread.h>
#include <signal.h>
#include <stdatomic.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "falling_boxes_options.h"
#include "surface_to_body_frame.h"
#include "surface_to_body_stages.h"
#include "surface_to_body_surface.h"
#include "vossic.h"

/* The default shape's resolution: 2 * 48 * 31 = 2976 triangles. */
enum { DEFAULT_SLICES = 48, DEFAULT_STACKS = 32, INTERRUPTED = 130 };

/* The body's lowest node starts this high above the floor (metres). */
static const double drop_height = 2.0;

/* Without --edge, the tetrahedra's edges are this share of the surface's
 * largest extent. */
static const double default_edge_share = 0.1;

/* ---- Command line --------------------------------------------------------- */

typedef struct Command {
  Options shared;
  const char* surface; /* NULL: the default shape */
  double edge;         /* 0: from the surface's size */
  const char* material;
} Command;

static void print_usage_text(const char* program) {
  printf("usage: %s [SURFACE] [--edge L] [--material NAME] [--workers N] [--frames N]\n"
         "          [--substeps N] [--output DIR [--every N]]\n"
         "  SURFACE       a closed surface as .obj or .off (default: a built-in two-lobed shape)\n"
         "  --edge L      edge length of the tetrahedra, a number above 0 (default: a tenth\n"
         "                of the surface's largest extent)\n"
         "  --material N  the body's material preset, e.g. glass, steel (default glass); its\n"
         "                toughness is scaled to the mesh's element size\n"
         "  --workers N   threads a step may use, 1 to 1024 (default: the library's choice)\n"
         "  --frames N    frames to simulate at 60 per second, 0 to 1000000 (default 180)\n"
         "  --substeps N  substeps per frame, 1 to 1000 (default 4)\n"
         "  --output DIR  write the shown polygons of every frame as DIR/frame_NNNN.obj, a\n"
         "                closed surface per piece; DIR is created if missing and must be\n"
         "                writable\n"
         "  --every N     with --output, write only every Nth frame and the last\n"
         "  --help        print this text\n"
         "Ctrl-C stops a long stage or the simulation.\n",
         program);
}

/* Takes this example's own arguments out of argv and hands the rest to the
 * shared option reader. */
static int parse_command(int argc, char** argv, Command* command, char* message, size_t capacity) {
  char** rest = (char**)calloc((size_t)argc + 1, sizeof *rest);
  int i, count = 0, outcome;
  command->surface = NULL;
  command->edge = 0.0;
  command->material = "glass";
  rest[count++] = argv[0];
  for (i = 1; i < argc; ++i) {
    const char* argument = argv[i];
    const int takes_value = strcmp(argument, "--edge") == 0 || strcmp(argument, "--material") == 0;
    if (strcmp(argument, "--help") == 0 || strcmp(argument, "-h") == 0) {
      free(rest);
      return OPTIONS_HELP;
    }
    if (takes_value && i + 1 >= argc) {
      snprintf(message, capacity, "%s needs a value", argument);
      free(rest);
      return OPTIONS_ERROR;
    }
    if (strcmp(argument, "--edge") == 0) {
      char* end = NULL;
      errno = 0;
      command->edge = strtod(argv[++i], &end);
      if (errno != 0 || end == argv[i] || *end != '\0' || !(command->edge > 0.0) || !isfinite(command->edge)) {
        snprintf(message, capacity, "--edge needs a length above 0, not \"%s\"", argv[i]);
        free(rest);
        return OPTIONS_ERROR;
      }
    } else if (strcmp(argument, "--material") == 0) {
      VossicMaterialParameters parameters;
      command->material = argv[++i];
      if (vossic_material_preset_find(command->material, &parameters) != VOSSIC_STATUS_OK) {
        snprintf(message, capacity, "--material: %s", vossic_last_error_message());
        free(rest);
        return OPTIONS_ERROR;
      }
    } else if (argument[0] != '-' && command->surface == NULL && (i == 1 || argv[i - 1][0] != '-')) {
      command->surface = argument;
    } else {
      rest[count++] = argv[i];
    }
  }
  outcome = parse_options(count, rest, &command->shared, message, capacity);
  free(rest);
  return outcome;
}

/* ---- Ctrl-C --------------------------------------------------------------- */

/* SIGINT is blocked in every thread and taken by one watcher thread, which
 * raises the cancel flag: the flag's setter is a library call, which a
 * signal handler may not make. */
static VossicCancelFlag* cancel_flag = NULL;
static atomic_int watcher_done;
static atomic_int interrupted;

static void* watch_interrupts(void* unused) {
  sigset_t set;
  int signal_number = 0;
  (void)unused;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  for (;;) {
    if (sigwait(&set, &signal_number) != 0) continue;
    if (atomic_load(&watcher_done)) return NULL;
    atomic_store(&interrupted, 1);
    vossic_cancel_flag_set(cancel_flag, 1);
    fprintf(stderr, "\ninterrupted: stopping\n");
  }
}

static pthread_t start_watcher(void) {
  sigset_t set;
  pthread_t watcher;
  /* a shell starts background programs with SIGINT ignored, and an ignored
   * signal never reaches sigwait: take it back to the default, under the
   * block, so that the watcher gets it */
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  pthread_sigmask(SIG_BLOCK, &set, NULL);
  signal(SIGINT, SIG_DFL);
  if (pthread_create(&watcher, NULL, watch_interrupts, NULL) != 0) {
    fprintf(stderr, "cannot start the Ctrl-C watcher\n");
    exit(EXIT_FAILURE);
  }
  return watcher;
}

static void stop_watcher(pthread_t watcher) {
  atomic_store(&watcher_done, 1);
  pthread_kill(watcher, SIGINT);
  pthread_join(watcher, NULL);
}

/* ---- Reporting ------------------------------------------------------------ */

static double now(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (double)t.tv_sec + 1e-9 * (double)t.tv_nsec;
}

/* Ends the program after a failed library call: 130 when Ctrl-C cancelled
 * it, else 1. */
static void require(VossicStatus status, const char* what) {
  if (status == VOSSIC_STATUS_OK) return;
  if (status == VOSSIC_STATUS_CANCELLED) {
    fprintf(stderr, "%s: cancelled\n", what);
    exit(INTERRUPTED);
  }
  fprintf(stderr, "%s failed with status %d: %s\n", what, (int)status, vossic_last_error_message());
  exit(EXIT_FAILURE);
}

/* Writes the shown polygons of the body's pose as one closed surface per
 * piece. */
static void write_frame(const char* folder, long frame, const Drop* drop, const VossicSurfaceEmbeddingView* embedded,
                        const VossicDeformedSurfaceView* pose) {
  char path[4096];
  const uint32_t* nodes = NULL;
  size_t tetrahedron_count = 0;
  FrameMesh mesh;
  int written;
  require(vossic_scene_tetrahedron_nodes(drop->scene, drop->body, &nodes, &tetrahedron_count),
          "vossic_scene_tetrahedron_nodes");
  if (!frame_mesh_build(&mesh, embedded, pose, nodes, tetrahedron_count)) {
    fprintf(stderr, "out of memory\n");
    exit(EXIT_FAILURE);
  }
  snprintf(path, sizeof path, "%s/frame_%04ld.obj", folder, frame);
  written = frame_mesh_write_obj(&mesh, path, frame);
  frame_mesh_free(&mesh);
  if (!written) {
    fprintf(stderr, "cannot write %s\n", path);
    exit(EXIT_FAILURE);
  }
}

/* ---- The stages ----------------------------------------------------------- */

static Surface load_surface(const Command* command) {
  Surface surface;
  char message[4200];
  const double start = now();
  if (command->surface == NULL) {
    surface = surface_default(DEFAULT_SLICES, DEFAULT_STACKS);
  } else if (!surface_read(command->surface, &surface, message, sizeof message)) {
    fprintf(stderr, "error: %s\n", message);
    exit(EXIT_FAILURE);
  }
  printf("surface     %s: %zu polygons (%zu triangles), %zu vertices (%.3f s)\n",
         command->surface == NULL ? "the default two-lobed shape" : command->surface, surface.polygon_count,
         surface_triangle_count(&surface), surface.position_count, now() - start);
  return surface;
}

static void verify(const Surface* surface) {
  VossicMeshIssueList* list = NULL;
  const VossicMeshIssue* issues = NULL;
  size_t count = 0, blocking;
  const double start = now();
  require(stage_verify(surface, &list), "vossic_verify_surface");
  require(vossic_mesh_issue_list_issues(list, &issues, &count), "vossic_mesh_issue_list_issues");
  printf("verify      %zu issues (%.3f s)\n", count, now() - start);
  blocking = print_issues(stdout, issues, count);
  vossic_mesh_issue_list_destroy(list);
  if (blocking != 0) {
    fprintf(stderr, "error: the surface is not the closed, outward, self-intersection-free boundary of a solid "
                    "(%zu unusable issues above)\n", blocking);
    exit(EXIT_FAILURE);
  }
}

static double default_edge(const Surface* surface) {
  VossicVector3 low, high;
  surface_bounds(surface, &low, &high);
  return default_edge_share * fmax(high.x - low.x, fmax(high.y - low.y, high.z - low.z));
}

int main(int argc, char** argv) {
  Command command;
  char message[4200];
  Surface surface;
  VossicTriangleMesh* cage = NULL;
  VossicTriangleMeshView cage_view;
  VossicTetrahedralization* tetrahedralization = NULL;
  VossicTetrahedralizationView tetrahedra;
  VossicTetrahedralMeshView tetrahedra_body, body;
  VossicVector3* body_positions = NULL;
  VossicSurfaceEmbedding* embedding = NULL;
  VossicSurfaceEmbeddingView embedded;
  VossicDeformedSurface* deformed = NULL;
  Drop drop;
  pthread_t watcher;
  size_t blocking = 0, face_events = 0, most_shown = 0, shown = 0;
  double start, run_start, edge, first_height = 0.0, last_height = 0.0, first_crack = -1.0;
  double cracked_area = 0.0;
  long frame, frames_run = 0;

  switch (parse_command(argc, argv, &command, message, sizeof message)) {
    case OPTIONS_HELP: print_usage_text(argv[0]); return EXIT_SUCCESS;
    case OPTIONS_ERROR: fprintf(stderr, "error: %s\n", message); return 2;
    default: break;
  }
  require(vossic_cancel_flag_create(&cancel_flag), "vossic_cancel_flag_create");
  watcher = start_watcher();
  run_start = now();
  printf("libvossic %s: surface to body\n", vossic_version());

  surface = load_surface(&command);
  verify(&surface);
  edge = command.edge > 0.0 ? command.edge : default_edge(&surface);
  place_for_drop(&surface, drop_height);

  /* caging a large surface takes a while: say so before it starts */
  printf("cage        caging %zu triangles for about %d faces ...\n", surface_triangle_count(&surface),
         (int)cage_face_count(&surface, edge));
  fflush(stdout);
  start = now();
  require(stage_cage(&surface, edge, cancel_flag, &cage), "vossic_autocage");
  require(vossic_triangle_mesh_view(cage, &cage_view), "vossic_triangle_mesh_view");
  require(cage_blocking_issues(&cage_view, &blocking), "vossic_verify_surface (cage)");
  printf("cage        %zu faces, %zu points, %s, gap up to %.4g beyond the surface (%.3f s)\n",
         cage_view.triangle_count, cage_view.position_count,
         blocking == 0 ? "closed and outward" : "NOT closed and outward", cage_gap(&cage_view, &surface),
         now() - start);

  start = now();
  require(stage_tetrahedralize(&cage_view, edge, cancel_flag, &tetrahedralization), "vossic_tetrahedralize");
  require(vossic_tetrahedralization_view(tetrahedralization, &tetrahedra), "vossic_tetrahedralization_view");
  tetrahedra_body = body_mesh(&tetrahedra);
  /* the body, not the surface, starts at the drop height: it reaches past
   * the surface by the cage's gap */
  body = lift_body(&tetrahedra_body, &surface, drop_height, &body_positions);
  printf("tetrahedra  %zu tetrahedra, %zu nodes, edge %.4g, element size %.4g, minimum dihedral angle %.2f "
         "degrees (%.3f s)\n",
         body.tetrahedron_count, body.position_count, edge, element_size(&body), minimum_dihedral_angle(&body),
         now() - start);

  start = now();
  require(stage_embed(&body, &surface, &embedding), "vossic_embed_surface");
  require(vossic_surface_embedding_view(embedding, &embedded), "vossic_surface_embedding_view");
  printf("embed       %zu polygons, of them %zu inner faces, %zu vertices (%.3f s)\n", embedded.polygon_size_count,
         inner_face_count(&embedded), embedded.position_count, now() - start);

  start = now();
  require(drop_create(&drop, &body, command.material, command.shared.workers), "the scene");
  require(vossic_deformed_surface_create(&deformed), "vossic_deformed_surface_create");
  printf("scene       scale %g (the run stays within %g of the origin inside the scene; the library pins what "
         "leaves +-1000)\n",
         drop.scale, drop.scale * drop_reach(&body));
  printf("scene       %s, toughness %.6g for element size %.4g inside the scene%s, its lowest node %.3g above a "
         "held steel floor (%.3f s)\n",
         command.material, drop.toughness, drop.element_size,
         drop.toughness < drop.asked_toughness ? " (clamped: the library's largest toughness)" : "", drop.lowest,
         now() - start);

  printf("%8s %12s %18s %14s\n", "time", "face events", "inner faces shown", "centre height");
  start = now();
  for (frame = 1; frame <= command.shared.frames; ++frame) {
    Frame step;
    VossicDeformedSurfaceView pose;
    require(drop_frame(&drop, frame / 60.0, command.shared.substeps, cancel_flag, embedding, deformed, &step),
            "the frame");
    require(vossic_deformed_surface_view(deformed, &pose), "vossic_deformed_surface_view");
    if (frame == 1) first_height = step.centre_height;
    cracked_area = step.cracked_area;
    last_height = step.centre_height;
    face_events += step.face_events;
    if (step.face_events != 0 && first_crack < 0.0) first_crack = frame / 60.0;
    shown = step.inner_faces_shown;
    if (shown > most_shown) most_shown = shown;
    frames_run = frame;
    printf("%8.3f %12zu %18zu %14.4f\n", frame / 60.0, step.face_events, shown, step.centre_height);
    if (command.shared.output != NULL &&
        (command.shared.every == 0 || frame % command.shared.every == 0 || frame == command.shared.frames)) {
      write_frame(command.shared.output, frame, &drop, &embedded, &pose);
    }
    if (step.cancelled || atomic_load(&interrupted)) break;
  }
  printf("summary     %ld frames in %.3f s (%.3f s in all); ", frames_run, now() - start, now() - run_start);
  if (first_crack < 0.0) printf("no crack; ");
  else {
    printf("first crack at %.3f s, %zu face events, %zu inner faces shown at most, cracked area %.3g per unit "
           "of the body's surface; ",
           first_crack, face_events, most_shown, cracked_area);
  }
  printf("centre height %.3f to %.3f\n", first_height, last_height);

  drop_destroy(&drop);
  vossic_deformed_surface_destroy(deformed);
  vossic_surface_embedding_destroy(embedding);
  free(body_positions);
  vossic_tetrahedralization_destroy(tetrahedralization);
  vossic_triangle_mesh_destroy(cage);
  surface_free(&surface);
  stop_watcher(watcher);
  vossic_cancel_flag_destroy(cancel_flag);
  return atomic_load(&interrupted) ? INTERRUPTED : EXIT_SUCCESS;
}
