# Sums up vossic_tunnel_soak's lines per kind of body: scenes run, scenes
# whose deepest node exceeds the bound, and their seeds.
$1 == "seed" {
  kind = $3
  scenes[kind]++
  total++
  if ($11 == "EXCEEDS") {
    over[kind]++
    overall++
    seeds[kind] = seeds[kind] (seeds[kind] == "" ? "" : ", ") $2
  }
}
END {
  print "| body | scenes | over the bound | seeds over the bound |"
  print "|---|---:|---:|---|"
  for (k in scenes)
    printf "| %s | %d | %d | %s |\n", k, scenes[k], over[k] + 0, seeds[k] | "sort"
  close("sort")
  printf "| all | %d | %d | |\n", total, overall + 0
}
