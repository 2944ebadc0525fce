# Budget: 60 s
# Who may open the hidraw nodes, as udevd and logind decide it: the project's
# rule tags exactly the six products' nodes (a gadget with foreign ids stays
# untagged); the user of the active session on the seat opens them; a user
# with no session there and a user whose session is in the background are
# refused, and the program's message names what is actually wrong at each
# stage (rule missing, node not through the rule yet, no seat session,
# session in the background).
perm_problems=
rule_name=60-kestrelix.rules
seat_user=kxseat other_user=kxother back_user=kxback

perm_fail() { perm_problems+="$*; "; }
perm_step() { echo "permissions: $* at $(uptime_s) s"; }

# as USER CMD...: CMD with USER's ids only (no PAM, so no session of its own).
as() {
  local user=$1
  shift
  timeout 60 setpriv --reuid="$user" --regid="$user" --init-groups \
    env -i HOME="/home/$user" PATH="$PATH" "$@"
}
# list_as USER NAME: kestrelix --list-devices as USER into /tmp/NAME.{out,err}; its status.
list_as() {
  as "$1" "$KX_BIN/kestrelix" --list-devices >"/tmp/$2.out" 2>"/tmp/$2.err"
}
# expect_refused USER NAME PHRASE: USER is refused and told PHRASE for every node.
expect_refused() {
  local rc=0 told
  list_as "$1" "$2" || rc=$?
  told=$(grep -c 'kestrelix: No permission' "/tmp/$2.err")
  if [ $rc -ne 1 ] || [ "$told" -eq 0 ] || [ "$(grep -c "$3" "/tmp/$2.err")" -ne "$told" ]; then
    perm_fail "$2: $1 exit $rc, expected \"$3\" in: $(head -c 400 "/tmp/$2.err")"
  fi
}
# expect_opens USER NAME ENTRIES: USER lists ENTRIES collections with no refusal.
expect_opens() {
  local rc=0
  list_as "$1" "$2" || rc=$?
  if [ $rc -ne 0 ] || [ "$(wc -l <"/tmp/$2.out")" -ne "$3" ]; then
    perm_fail "$2: $1 exit $rc, $(wc -l <"/tmp/$2.out") of $3 entries: $(head -c 300 "/tmp/$2.err")"
  fi
}

# tagged NODE: udev has given NODE the uaccess tag.
tagged() { udevadm info --query=property --name="$1" | grep -q '^TAGS=.*:uaccess:'; }
node_ids() { basename "$(readlink -f "/sys/class/hidraw/$(basename "$1")/device")" | cut -d. -f1; }
# check_tags: every product node tagged, every other one not.
check_tags() {
  local node ids
  for node in /dev/hidraw*; do
    ids=$(node_ids "$node")
    case $ids in
    0003:320F:5055 | 0003:320F:5088 | 0003:320F:50EF | 0003:320F:221D | 0003:320F:1004 | 0003:0C76:1630)
      tagged "$node" || perm_fail "$node ($ids) not tagged" ;;
    *) tagged "$node" && perm_fail "$node ($ids) tagged, not one of ours" ;;
    esac
  done
  return 0
}

# A HID gadget with ids that are none of ours, on a free controller.
foreign=/sys/kernel/config/usb_gadget/kx-foreign
foreign_start() {
  local udc g taken
  mkdir -p $foreign/strings/0x409 $foreign/configs/c.1 $foreign/functions/hid.0
  echo 0x1d6b >$foreign/idVendor
  echo 0x0104 >$foreign/idProduct
  echo foreign >$foreign/strings/0x409/product
  echo 0 >$foreign/functions/hid.0/protocol
  echo 8 >$foreign/functions/hid.0/report_length
  # Vendor page, eight bytes in and out.
  printf '\x06\x00\xff\x09\x01\xa1\x01\x15\x00\x26\xff\x00\x75\x08\x95\x08\x09\x01\x81\x02\x09\x01\x91\x02\xc0' \
    >$foreign/functions/hid.0/report_desc
  ln -s $foreign/functions/hid.0 $foreign/configs/c.1/
  for udc in $(ls /sys/class/udc); do
    taken=0
    for g in /sys/kernel/config/usb_gadget/*/UDC; do
      [ "$(cat "$g")" = "$udc" ] && taken=1
    done
    [ $taken = 0 ] && echo "$udc" >$foreign/UDC && return 0
  done
  return 1
}
foreign_stop() {
  echo "" >$foreign/UDC 2>/dev/null
  rm -f $foreign/configs/c.1/hid.0
  rmdir $foreign/configs/c.1 $foreign/functions/hid.0 $foreign/strings/0x409 $foreign 2>/dev/null
}

# seat_login USER VT: USER logged in on virtual terminal VT through PAM, so
# pam_systemd opens a session for it on seat0.
seat_login() {
  setsid su -l "$1" -c 'exec sleep 3600' <>"/dev/tty$2" >&0 2>&1 &
}
user_state() { loginctl show-user "$1" --property=State --value 2>/dev/null; }
user_is() { [ "$(user_state "$1")" = "$2" ]; }
# switch_vt N: brings virtual terminal N to the front.
switch_vt() {
  perl -e 'open(my $t, "+<", "/dev/tty0") or die; my $n = $ARGV[0] + 0; ioctl($t, 0x5606, $n) or die "VT_ACTIVATE: $!"; ioctl($t, 0x5607, $n) or die "VT_WAITACTIVE: $!"' "$1"
}
# settle: udevd has handled every event so far.
settle() { udevadm settle --timeout=30; }

perm_step start
for u in $seat_user $other_user $back_user; do useradd -m "$u"; done
rm -f /etc/udev/rules.d/$rule_name /run/udev/rules.d/$rule_name
udevadm control --reload
seat_login $seat_user 1
seat_login $back_user 2
wait_for 60 user_is $seat_user active || perm_fail "$seat_user: session $(user_state $seat_user), not active"
wait_for 60 user_is $back_user online || perm_fail "$back_user: session $(user_state $back_user), not in the background"
loginctl list-sessions --no-legend
perm_step logged in

# The pad and the headset (three nodes) beside the foreign gadget (one).
if vdev_start --gadget mousepad headset && wait_for 30 hidraw_count 3 && foreign_start &&
  wait_for 30 hidraw_count 4; then
  settle
  perm_step pad, headset and foreign gadget plugged
  expect_refused $seat_user no-rule "is not installed"
  cp "$KX_SRC/data/udev/$rule_name" /etc/udev/rules.d/
  udevadm control --reload
  expect_refused $seat_user not-tagged "has not been through it"
  udevadm trigger --subsystem-match=hidraw --action=change
  settle
  check_tags
  perm_step triggered
  expect_opens $seat_user seat-user 3
  expect_refused $other_user other-user "you have no session there"
  expect_refused $back_user background "yours is in the background"
  # Brought to the front, the other session takes the nodes over.
  switch_vt 2 && wait_for 30 user_is $back_user active && wait_for 30 user_is $seat_user online ||
    perm_fail "VT 2 brought to the front: $back_user $(user_state $back_user), $seat_user $(user_state $seat_user)"
  expect_opens $back_user switched 3
  expect_refused $seat_user switched-away "yours is in the background"
  switch_vt 1 && wait_for 30 user_is $seat_user active || perm_fail "VT 1 not back in front"
  perm_step switched back
  foreign_stop
  vdev_stop
else
  perm_fail "no pad, headset and foreign gadget: $(cat /tmp/vdev.out)"
  foreign_stop
fi
wait_for 20 hidraw_count 0

# The other four products, plugged in with the rule installed: tagged as
# they arrive.
for batch in "keyboard keyboard-receiver" "mouse mouse-receiver"; do
  if vdev_start --gadget $batch && wait_for 30 hidraw_count 4; then
    settle
    check_tags
    expect_opens $seat_user "${batch%% *}" 4
    vdev_stop
    perm_step "$batch done"
  else
    perm_fail "no $batch gadgets: $(cat /tmp/vdev.out)"
  fi
  wait_for 20 hidraw_count 0 || perm_fail "$batch: nodes left after unplugging: $(echo /dev/hidraw*)"
done

if [ -z "$perm_problems" ]; then
  result PASS permissions "the rule tags the six products' nodes only; the active seat user opens them, a user with no seat session and one in the background are refused, each told the actual cause (rule missing, not tagged yet, no session, background)"
else
  result FAIL permissions "$perm_problems"
fi
