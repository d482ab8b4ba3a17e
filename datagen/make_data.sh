#!/usr/bin/env bash
# Regenerates the engine's learned tables from the game collections and installs them in the
# repository: the playout weights (sltune, rltune), the prior-model weights (tune), the
# opening library (bookgen) and the network weights (nettune, then datagen/network/train.py).
# Each step runs the engine's own GTP tool in a scratch folder.
#
#   datagen/make_data.sh [playout] [prior] [book] [networks]
#                                     (no step named: the first three, in this order)
#
# Every step ends with a rebuild; the run ends by printing the engine's start-up message (the
# prior weights it holds) and the size of the opening library. The time each step took goes to
# the log named below. The trainers never end: each runs for the time its variable gives.
#
# Environment (defaults in brackets):
#   GAMES_DIR         the game collections                      [<repo>/../shared/data/games]
#   SCRATCH           scratch folder, never committed           [<repo>/build/datagen]
#   LOG               the step log                              [$SCRATCH/make_data.log]
#   SLTUNE_SECONDS    time given to sltune                      [1200]
#   RLTUNE_SECONDS    time given to rltune (0: not run)         [1200]
#   PLAYOUT_WEIGHTS   trainer whose weights ship: sltune|rltune [sltune]
#   TUNE_SECONDS      time given to tune                        [2400]
#   TUNE_GAMES        games of the tune subset                  [6000]
#   TUNE_COLLECTION   collection the subset is taken from       [tygem-01]
#   NET_POLICY_GAMES  games of each training collection whose every position is a policy
#                     record                                    [3000]
#   NET_VALUE_POSITIONS  positions drawn from every training game as value records [8]
#   NET_GAME_ORDER_SEED  when set, each training collection's games are shuffled with this seed
#                     before nettune reads them, so that its draws of value positions differ from
#                     those of earlier stages (datagen/network/stage/stages.json)      [unset]
#   NET_POLICY_SLICE  when set to k, nettune reads only the k-th run of NET_POLICY_GAMES games
#                     of each collection (in the seeded order): policy stages k = 1, 2, ... then
#                     train on games disjoint from each other's                       [unset]
#   NET_TEST_GAMES    games of tygem-11 whose positions are the held-out records [1000]
#   NET_GATHER_JOBS   gathering processes at once               [6]
#   NET_NETWORKS      networks to train, in this order          [policy_blas value policy_opencl]
#   NET_TRAIN_SECONDS training time given to each network in this run [3600]
#   NET_THREADS       threads of the trainer                    [6]
#   NET_TRAIN_OPTIONS further options of the trainer, such as --precision fp32 on a processor
#                     without bfloat16 instructions (datagen/README.md)               [none]
#   NET_PHASES        phases of the networks step               [gather train export]
#
# The networks step keeps its records and checkpoints in $SCRATCH/networks: gathering skips a
# collection whose records are complete, and training resumes from the last checkpoint, so a
# training that takes longer than one run goes on in the next. A new machine has no scratch
# folder: training then resumes from the checkpoint committed in datagen/network/stage/, which
# the export phase writes beside the weights it exports (without the optimiser's state for the
# policy networks, which the warm-up rebuilds), or, for a policy network without one, from the
# shipped CPU policy network (the OpenCL one widened from it).
#
# The shipped opening library was made by `datagen/make_data.sh book` (all eleven collections).
set -euo pipefail

REPO=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
GAMES_DIR=${GAMES_DIR:-$REPO/../shared/data/games}
SCRATCH=${SCRATCH:-$REPO/build/datagen}
LOG=${LOG:-$SCRATCH/make_data.log}
SLTUNE_SECONDS=${SLTUNE_SECONDS:-1200}
RLTUNE_SECONDS=${RLTUNE_SECONDS:-1200}
PLAYOUT_WEIGHTS=${PLAYOUT_WEIGHTS:-sltune}
TUNE_SECONDS=${TUNE_SECONDS:-2400}
TUNE_GAMES=${TUNE_GAMES:-6000}
TUNE_COLLECTION=${TUNE_COLLECTION:-tygem-01}
NET_POLICY_GAMES=${NET_POLICY_GAMES:-3000}
NET_VALUE_POSITIONS=${NET_VALUE_POSITIONS:-8}
NET_GAME_ORDER_SEED=${NET_GAME_ORDER_SEED:-}
NET_POLICY_SLICE=${NET_POLICY_SLICE:-}
NET_TEST_GAMES=${NET_TEST_GAMES:-1000}
NET_GATHER_JOBS=${NET_GATHER_JOBS:-6}
NET_NETWORKS=${NET_NETWORKS:-policy_blas value policy_opencl}
NET_TRAIN_SECONDS=${NET_TRAIN_SECONDS:-3600}
NET_THREADS=${NET_THREADS:-6}
NET_TRAIN_OPTIONS=${NET_TRAIN_OPTIONS:-}
NET_PHASES=${NET_PHASES:-gather train export}
PYTHON=/usr/bin/python3
COLLECTIONS=(tygem-01 tygem-02 tygem-03 tygem-04 tygem-05 tygem-06 tygem-07 tygem-08 tygem-09
             tygem-10 tygem-11)
# The trainers learn from all but the last collection, which stays held out for measuring the
# prior model's move prediction (bench/bench_prior_prediction.cpp).
TRAIN_COLLECTIONS=("${COLLECTIONS[@]:0:10}")

ENGINE=$REPO/build/cpu/vantok
STAGE=$REPO/datagen/network/stage
ALL_GAMES=$SCRATCH/games/all.sgf
TRAIN_GAMES=$SCRATCH/games/train.sgf

log() {
    echo "$*" | tee -a "$LOG" >&2
}

fail() {
    log "make_data: $*"
    exit 1
}

rebuild() {
    (cd "$REPO" && cmake --preset cpu >/dev/null && cmake --build --preset cpu -j8 >/dev/null) ||
        fail "the cpu build failed"
}

# Runs one step function and logs how long it took.
timed() {
    local start end
    start=$(date +%s)
    log "== $1: started $(date -u '+%Y-%m-%d %H:%M:%S') UTC"
    "$@"
    end=$(date +%s)
    log "== $1: $((end - start)) s"
}

# Collections decompressed into one file (kept for later steps of the same run): file, names.
concatenated() {
    local file=$1 name
    shift
    if [[ ! -s $file ]]; then
        mkdir -p "$(dirname "$file")"
        for name in "$@"; do
            [[ -r $GAMES_DIR/$name.sgf.xz ]] || fail "missing collection $GAMES_DIR/$name.sgf.xz"
            xz -dc "$GAMES_DIR/$name.sgf.xz"
        done >"$file.part"
        mv "$file.part" "$file"
    fi
    echo "$file"
}

all_games() {
    concatenated "$ALL_GAMES" "${COLLECTIONS[@]}"
}

train_games() {
    concatenated "$TRAIN_GAMES" "${TRAIN_COLLECTIONS[@]}"
}

# A fresh working folder for one tool, which writes its files there.
work_folder() {
    rm -rf "${SCRATCH:?}/$1"
    mkdir -p "$SCRATCH/$1"
    echo "$SCRATCH/$1"
}

# Runs a never-ending trainer for the given seconds: trainer, collection, seconds, folder.
# Its output goes to trainer.log in the folder. Ending on its own means it refused the work.
run_trainer() {
    local trainer=$1 games=$2 seconds=$3 folder=$4 status=0
    (cd "$folder" && echo "$trainer $games" |
        timeout "$seconds" "$ENGINE" --gtp --noponder >trainer.log 2>&1) || status=$?
    if [[ $status -ne 124 ]]; then
        tail -n 5 "$folder/trainer.log" | tee -a "$LOG" >&2
        fail "$trainer ended by itself (exit status $status) before its $seconds s were up"
    fi
}

# The weight file of the highest number among the files name_<number>.txt (or name<number>.txt)
# in the folder, or nothing.
newest_file() {
    local folder=$1 prefix=$2 path name number best="" best_number=-1
    for path in "$folder/$prefix"*.txt; do
        name=${path##*/}
        number=${name#"$prefix"}
        number=${number%.txt}
        if [[ $number =~ ^[0-9]+$ ]] && ((10#$number > best_number)); then
            best=$name
            best_number=$((10#$number))
        fi
    done
    echo "$best"
}

# a. Playout weights: sltune and rltune side by side (each is single-threaded) on the training
# collections, then the chosen trainer's newest file is installed, with base factors 1.0 for
# trained weights.
step_playout() {
    local games sl rl=""
    games=$(train_games)
    sl=$(work_folder sltune)
    run_trainer sltune "$games" "$SLTUNE_SECONDS" "$sl" &
    local sl_pid=$! rl_pid=""
    if [[ $RLTUNE_SECONDS -gt 0 ]]; then
        rl=$(work_folder rltune)
        run_trainer rltune "$games" "$RLTUNE_SECONDS" "$rl" &
        rl_pid=$!
    fi
    wait "$sl_pid" || fail "sltune failed"
    [[ -z $rl_pid ]] || wait "$rl_pid" || fail "rltune failed"

    local folder=$SCRATCH/$PLAYOUT_WEIGHTS chosen
    [[ $PLAYOUT_WEIGHTS == sltune || $PLAYOUT_WEIGHTS == rltune ]] ||
        fail "PLAYOUT_WEIGHTS must be sltune or rltune, not $PLAYOUT_WEIGHTS"
    [[ -d $folder ]] || fail "$PLAYOUT_WEIGHTS was not run"
    chosen=$(newest_file "$folder" "${PLAYOUT_WEIGHTS}_")
    [[ -n $chosen ]] || fail "$PLAYOUT_WEIGHTS wrote no weight file in its time"
    [[ -z $rl ]] || log "rltune: newest file $(newest_file "$rl" rltune_)"
    log "sltune: newest file $(newest_file "$sl" sltune_)"
    cp "$folder/$chosen" "$REPO/playout/data/playout_weights.txt"
    echo one >"$REPO/playout/data/playout_bases.txt"
    log "installed $PLAYOUT_WEIGHTS weights $chosen as playout/data/playout_weights.txt (bases: one)"
    rebuild
}

# b. Prior-model weights: tune on the first games of one collection, with the playouts of the
# current build (its ownership features read them); the newest pass is installed.
step_prior() {
    local folder subset chosen
    folder=$(work_folder tune)
    subset=$folder/subset.sgf
    [[ -r $GAMES_DIR/$TUNE_COLLECTION.sgf.xz ]] || fail "missing collection $TUNE_COLLECTION"
    # head ends the pipe early on purpose.
    (xz -dc "$GAMES_DIR/$TUNE_COLLECTION.sgf.xz" || true) | head -n "$TUNE_GAMES" >"$subset"
    run_trainer tune "$subset" "$TUNE_SECONDS" "$folder"
    chosen=$(newest_file "$folder" r_fparam)
    [[ -n $chosen ]] || fail "tune finished no pass in $TUNE_SECONDS s"
    cp "$folder/$chosen" "$REPO/playout/data/prior_weights.txt"
    log "installed $chosen ($TUNE_GAMES games of $TUNE_COLLECTION) as playout/data/prior_weights.txt"
    rebuild
}

# c. Opening library: bookgen on all eleven collections; it writes BookData.h where it runs.
step_book() {
    local games folder
    games=$(all_games)
    folder=$(work_folder bookgen)
    (cd "$folder" && echo "bookgen $games" | "$ENGINE" --gtp --noponder >bookgen.log 2>&1) ||
        fail "bookgen failed, see $folder/bookgen.log"
    grep -E "^(Total games|[0-9]+ (total|filtered) positions)" "$folder/bookgen.log" | tee -a "$LOG" >&2
    [[ -s $folder/BookData.h ]] || fail "bookgen wrote no BookData.h, see $folder/bookgen.log"
    cp "$folder/BookData.h" "$REPO/book/BookData.h"
    log "installed book/BookData.h"
    rebuild
}

# d. Network weights. Records: nettune on each training collection in a folder of its own
# (every position of its first NET_POLICY_GAMES shuffled games for the policy networks,
# NET_VALUE_POSITIONS positions of every game for the value network), and on the first
# NET_TEST_GAMES games of tygem-11 for the held-out records. Then each network trains for its
# time, resuming, and the weights are exported into network/data/.
gather_collection() {
    local name=$1 folder=$SCRATCH/networks/records/$1
    [[ -s $folder/nettune_policy.bin && -s $folder/nettune_value.bin ]] && return 0
    rm -rf "$folder" && mkdir -p "$folder"
    if [[ -n $NET_GAME_ORDER_SEED ]]; then
        xz -dc "$GAMES_DIR/$name.sgf.xz" |
            shuf --random-source=<(openssl enc -aes-256-ctr -pass "pass:$NET_GAME_ORDER_SEED" \
                -nosalt </dev/zero 2>/dev/null) >"$folder/games.sgf"
    else
        xz -dc "$GAMES_DIR/$name.sgf.xz" >"$folder/games.sgf"
    fi
    if [[ -n $NET_POLICY_SLICE ]]; then
        # A game is a line of the file.
        sed -n "$(((NET_POLICY_SLICE - 1) * NET_POLICY_GAMES + 1)),$((NET_POLICY_SLICE * NET_POLICY_GAMES))p" \
            "$folder/games.sgf" >"$folder/slice.sgf"
        mv "$folder/slice.sgf" "$folder/games.sgf"
    fi
    (cd "$folder" && echo "nettune games.sgf $NET_POLICY_GAMES $NET_VALUE_POSITIONS 0" |
        nice -n 5 "$ENGINE" --gtp --noponder --threads 1 >nettune.log 2>&1)
    rm -f "$folder/games.sgf"
    grep -E "positions\.$" "$folder/nettune.log" | sed "s/^/$name: /"
}

gather_held_out() {
    local folder=$SCRATCH/networks/records/held-out
    [[ -s $folder/nettune_policy_test.bin ]] && return 0
    rm -rf "$folder" && mkdir -p "$folder"
    # head ends the pipe early on purpose.
    (xz -dc "$GAMES_DIR/tygem-11.sgf.xz" || true) | head -n "$NET_TEST_GAMES" >"$folder/games.sgf"
    (cd "$folder" && echo "nettune games.sgf 0 0 $NET_TEST_GAMES" |
        nice -n 5 "$ENGINE" --gtp --noponder --threads 1 >nettune.log 2>&1)
    grep -E "positions\.$" "$folder/nettune.log" | sed "s/^/held-out: /"
}

step_networks() {
    local records=$SCRATCH/networks/records checkpoints=$SCRATCH/networks/checkpoints phase name
    for phase in $NET_PHASES; do
        case $phase in
        gather)
            export -f gather_collection gather_held_out
            export SCRATCH GAMES_DIR ENGINE NET_POLICY_GAMES NET_VALUE_POSITIONS NET_TEST_GAMES NET_GAME_ORDER_SEED \
                NET_POLICY_SLICE
            printf '%s\n' held-out "${TRAIN_COLLECTIONS[@]}" |
                xargs -P "$NET_GATHER_JOBS" -I{} bash -c \
                    'if [[ {} == held-out ]]; then gather_held_out; else gather_collection {}; fi' |
                tee -a "$LOG" >&2
            ;;
        train)
            # NET_TRAIN_OPTIONS is split into words on purpose.
            for name in $NET_NETWORKS; do
                if [[ ! -e $checkpoints/$name.pt && -e $STAGE/$name.pt ]]; then
                    mkdir -p "$checkpoints" && cp "$STAGE/$name.pt" "$checkpoints/$name.pt"
                    log "$name: resuming from the committed $STAGE/$name.pt"
                elif [[ ! -e $checkpoints/$name.pt && $name == policy_* ]]; then
                    # Before its first stage a policy network starts from the shipped CPU network
                    # (its exported arrays are its whole model): policy_blas goes on from it, and
                    # the wider policy_opencl starts as it, widened.
                    mkdir -p "$checkpoints"
                    "$PYTHON" "$REPO/datagen/network/widen.py" --source "$REPO/network/data/policy_blas.bin" \
                        --target "$name" --out "$checkpoints/$name.pt" 2>&1 | tee -a "$LOG" >&2
                fi
                "$PYTHON" "$REPO/datagen/network/train.py" --network "$name" --records "$records" \
                    --checkpoints "$checkpoints" --seconds "$NET_TRAIN_SECONDS" \
                    --threads "$NET_THREADS" $NET_TRAIN_OPTIONS 2>&1 | tee -a "$LOG" >&2
            done
            ;;
        export)
            for name in $NET_NETWORKS; do
                "$PYTHON" "$REPO/datagen/network/export.py" --network "$name" --records "$records" \
                    --checkpoints "$checkpoints" --out "$REPO/network/data" --stage "$STAGE" 2>&1 |
                    tee -a "$LOG" >&2
            done
            rebuild
            ;;
        *) fail "unknown networks phase $phase" ;;
        esac
    done
}

# e. What the engine now holds.
report() {
    log "start-up: $(echo quit | "$ENGINE" --gtp --noponder 2>&1 >/dev/null | grep 'weights loaded')"
    log "opening library: $(grep -c '^{0x' "$REPO/book/BookData.h" || true) positions"
}

main() {
    local steps=("$@") step
    [[ ${#steps[@]} -gt 0 ]] || steps=(playout prior book)
    for step in "${steps[@]}"; do
        case $step in
        playout | prior | book | networks) ;;
        *) echo "usage: $0 [playout] [prior] [book] [networks]" >&2; exit 2 ;;
        esac
    done
    mkdir -p "$SCRATCH" "$(dirname "$LOG")"
    log "make_data: steps ${steps[*]}; log $LOG"
    timed rebuild
    for step in "${steps[@]}"; do
        timed "step_$step"
    done
    report
}

main "$@"
