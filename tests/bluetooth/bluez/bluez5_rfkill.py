'''BlueZ as bluetoothd 5.66 behaves where rfkill and power matter, on python3-dbusmock's bluez5
template, with a stand-in for the kernel's rfkill device that the mock serves itself. Each behaviour is
one seen on the real stack (Debian 12's kernel, hci_vhci, bluetoothd 5.66):
- Powered set as bluetoothd sets it: true on an adapter the kernel sees blocked fails with
  org.bluez.Error.Blocked ("Blocked through rfkill"); while any power change of the adapter is pending
  (bluetoothd's own included) a Set of Powered answers org.bluez.Error.Busy; a change passes through
  PowerState off-enabling or on-disabling (sent before the reply) for delay_ms, and the Set is answered
  when it is done, the reply first and the PropertiesChanged with the new Powered after it; powering off
  clears Discoverable;
- Discoverable true on an unpowered adapter fails (org.bluez.Error.Failed, "Not Powered") only when its
  DiscoverableTimeout is above 0 (180 by default); with 0 it is taken;
- PowerState only when power_state is true (bluetoothd -E; 5.66 to 5.72 show none by default);
- bluetoothd reads rfkill itself: a block powers the adapter off at once (PowerState off-blocked); an
  unblock is seen at the same moment as the unblocker sees it, and bluetoothd then powers the adapter up
  by itself, whatever AutoEnable says; a power-on under way when a block comes fails;
- AutoEnable (auto_enable) powers an adapter when it is added and when bluetoothd starts again
  (Restart), unless rfkill blocks it;
- the rfkill device: a Unix seqpacket socket at the path given, one connection per opener, one record
  per packet (8 bytes, as kernels send unless asked for more; record_size 9 for the 5.11-era kernels):
  an ADD record per device as the connection is taken, a CHANGE record to every connection for each
  change. A change-all write applies to every device of its type (hard blocks stay). Whether an opener
  may write is settled as it opens (RefuseWrites, AllowWrites), as the kernel checks at open.

Parameters (JSON): rfkill (path, "" for no device), auto_enable (default true), power_state (default
false), delay_ms (a transition's length, default 50), record_size (8 or 9, default 8).

The test drives the rfkill side through org.radiolet.MockRfkill on /org/bluez:
AddDevice(idx u, type y, adapter s), SetBlocks(idx u, soft b, hard b) (a block or unblock from
elsewhere: a key, another program), RemoveDevice(idx u), RefuseWrites() and AllowWrites() (whether this
user may write, for openers from now on), Vanish() (the device goes away), Restart() (bluetoothd starts
again: AutoEnable powers every adapter rfkill does not block).
'''

import os
import socket
import struct

import dbus
from gi.repository import GLib

from dbusmock import mockobject
from dbusmock.templates import bluez5
from dbusmock.templates.bluez5 import *  # noqa: F401,F403 (the template's methods and settings)

RFKILL_IFACE = 'org.radiolet.MockRfkill'
TYPE_BLUETOOTH = 2
OP_ADD, OP_DEL, OP_CHANGE, OP_CHANGE_ALL = 0, 1, 2, 3

settings = {'auto_enable': True, 'power_state': False, 'delay_ms': 50, 'record_size': 8}
rfkill = None
# What BlueZ believes of each adapter's block, by name ("hci0").
bluez_blocked = {}
# Adapters in a power transition, by name.
in_transition = set()


def adapter_object(name):
    return mockobject.objects.get('/org/bluez/' + name)


def emit_adapter(adapter, changes):
    if not changes:
        return
    props = adapter.props[bluez5.ADAPTER_IFACE]
    for key, value in changes.items():
        props[key] = value
    adapter.EmitSignal(dbus.PROPERTIES_IFACE, 'PropertiesChanged', 'sa{sv}as', [
        bluez5.ADAPTER_IFACE, dbus.Dictionary(changes, signature='sv'), dbus.Array([], signature='s')])


def boolean(value):
    return dbus.Boolean(bool(value), variant_level=1)


def with_power_state(changes, state):
    if settings['power_state']:
        changes['PowerState'] = dbus.String(state, variant_level=1)
    return changes


def transition(name, on, ok, fail):
    '''Moves the adapter's power to on through PowerState's passing state; ok() once settled (the
    Set's reply, before the PropertiesChanged), fail(error) when a block stops a power-on.'''
    adapter = adapter_object(name)
    in_transition.add(name)
    emit_adapter(adapter, with_power_state({}, 'off-enabling' if on else 'on-disabling'))

    def settle():
        in_transition.discard(name)
        target = adapter_object(name)
        if target is None:
            return False
        if on and any(blocks_of(name)):
            # The kernel refuses to power a controller blocked meanwhile.
            fail(dbus.exceptions.DBusException('Blocked through rfkill', name='org.bluez.Error.Blocked'))
            emit_adapter(target, with_power_state({'Powered': boolean(False)}, 'off-blocked'))
            return False
        ok()
        changes = {'Powered': boolean(on)}
        if not on:
            changes['Discoverable'] = boolean(False)
        emit_adapter(target, with_power_state(changes, 'on' if on else 'off'))
        return False

    GLib.timeout_add(settings['delay_ms'], settle)


def nobody(*_):
    '''The reply of a power change nobody asked for over D-Bus (bluetoothd's own).'''


def blocks_of(name):
    '''(soft, hard): whether any rfkill device of the adapter is blocked each way.'''
    if rfkill is None:
        return False, False
    devices = [d for d in rfkill.devices.values() if d['adapter'] == name]
    return any(d['soft'] for d in devices), any(d['hard'] for d in devices)


def follow_blocks(name):
    '''BlueZ reads rfkill itself, as soon as the change is made: a block powers the adapter off at once;
    an unblock starts bluetoothd's own power-on, whatever AutoEnable says.'''
    adapter = adapter_object(name)
    if adapter is None:
        return
    blocked = any(blocks_of(name))
    was = bluez_blocked.get(name, False)
    if blocked and not was:
        bluez_blocked[name] = True
        emit_adapter(adapter, with_power_state({'Powered': boolean(False), 'Discoverable': boolean(False)},
                                               'off-blocked'))
    elif not blocked and was:
        bluez_blocked[name] = False
        powered = bool(adapter.props[bluez5.ADAPTER_IFACE]['Powered'])
        if name not in in_transition and not powered:
            transition(name, True, nobody, nobody)


@dbus.service.method(dbus.PROPERTIES_IFACE, in_signature='ssv', out_signature='',
                     async_callbacks=('ok', 'fail'))
def AdapterSet(self, interface, name, value, ok, fail):
    '''Properties.Set of an adapter, answered as bluetoothd answers it.'''
    self.log(f'Set {self.path} {interface}.{name}{mockobject._format_args((value,))}')  # pylint: disable=protected-access
    adapter_name = os.path.basename(self.path)
    props = self.props.get(interface)
    if interface != bluez5.ADAPTER_IFACE or name not in ('Powered', 'Discoverable') or props is None:
        if props is None or name not in props:
            fail(dbus.exceptions.DBusException('no such property ' + name,
                                               name='org.freedesktop.DBus.Error.UnknownProperty'))
            return
        emit_adapter(self, {name: value})
        ok()
        return
    wanted = bool(value)
    if name == 'Discoverable':
        if wanted and not bool(props['Powered']) and int(props.get('DiscoverableTimeout', 0)) > 0:
            fail(dbus.exceptions.DBusException('Not Powered', name='org.bluez.Error.Failed'))
            return
        emit_adapter(self, {'Discoverable': boolean(wanted)})
        ok()
        return
    if adapter_name in in_transition:
        self.log(f'Busy {self.path}')
        fail(dbus.exceptions.DBusException('Operation already in progress', name='org.bluez.Error.Busy'))
        return
    if wanted == bool(props['Powered']):
        ok()
        return
    # The kernel refuses to power a blocked controller, whatever BlueZ has yet seen of the block.
    if wanted and any(blocks_of(adapter_name)):
        fail(dbus.exceptions.DBusException('Blocked through rfkill', name='org.bluez.Error.Blocked'))
        return
    transition(adapter_name, wanted, ok, fail)


@dbus.service.method(bluez5.BLUEZ_MOCK_IFACE, in_signature='ss', out_signature='s')
def AddAdapter(self, device_name, system_name):
    '''The bluez5 template's adapter, with PowerState and bluetoothd's answers to Set.'''
    path = bluez5.AddAdapter(self, device_name, system_name)
    adapter = mockobject.objects[path]
    adapter.methods.setdefault(dbus.PROPERTIES_IFACE, {})['Set'] = ('ssv', '', '', AdapterSet)
    powered = settings['auto_enable'] and not any(blocks_of(device_name))
    emit_adapter(adapter, with_power_state({'Powered': boolean(powered)}, 'on' if powered else 'off'))
    follow_blocks(device_name)
    return path


def restart(_self):
    '''bluetoothd starting again: with AutoEnable it powers every adapter rfkill does not block.'''
    if not settings['auto_enable']:
        return
    for path, adapter in list(mockobject.objects.items()):
        props = adapter.props.get(bluez5.ADAPTER_IFACE)
        name = os.path.basename(path)
        if props is not None and not bool(props['Powered']) and not any(blocks_of(name)):
            emit_adapter(adapter, with_power_state({'Powered': boolean(True)}, 'on'))


class FakeRfkill:
    '''The kernel's rfkill device as a Unix seqpacket socket: each connection is one opener.'''

    def __init__(self, path):
        self.path = path
        self.devices = {}
        self.writable = True
        self.connections = {}
        self.listener = socket.socket(socket.AF_UNIX, socket.SOCK_SEQPACKET)
        self.listener.bind(path)
        self.listener.listen(16)
        self.listener.setblocking(False)
        self.watch = GLib.io_add_watch(self.listener.fileno(), GLib.IO_IN, self.accept)

    def record(self, idx, op):
        device = self.devices[idx]
        packed = struct.pack('=IBBBB', idx, device['type'], op, int(device['soft']), int(device['hard']))
        # A 5.11-era kernel added the hard-block reasons byte by default.
        return packed + bytes(settings['record_size'] - len(packed))

    def send_all(self, packet):
        for connection in list(self.connections):
            try:
                connection.send(packet)
            except OSError:
                self.drop(connection)

    def accept(self, *_):
        connection, _ = self.listener.accept()
        connection.setblocking(False)
        if not self.writable:
            # Settled before the records go out, so that an opener who has read them knows its right.
            connection.shutdown(socket.SHUT_RD)
        try:
            for idx in sorted(self.devices):
                connection.send(self.record(idx, OP_ADD))
        except OSError:
            # An opener that wrote its record and closed already.
            pass
        if not self.writable:
            # A shut read side reads as end of file for ever: nothing to watch on it any more.
            self.connections[connection] = None
            return True
        self.connections[connection] = GLib.io_add_watch(
            connection.fileno(), GLib.IO_IN | GLib.IO_HUP | GLib.IO_ERR, self.readable, connection)
        return True

    def drop(self, connection):
        watch = self.connections.pop(connection, None)
        if watch is not None:
            GLib.source_remove(watch)
        connection.close()

    def readable(self, _fd, _condition, connection):
        while True:
            try:
                data = connection.recv(64)
                break
            except BlockingIOError:
                return True
            except ConnectionResetError:
                # The opener closed with records unread; what it wrote before is still to be read.
                continue
            except OSError:
                data = b''
                break
        if not data:
            self.connections.pop(connection, None)
            connection.close()
            return False
        # The kernel takes a record of 7 bytes or more (the hard byte is never read from a writer).
        if len(data) >= 7:
            idx, kind, op, soft = struct.unpack('=IBBB', data[:7])
            mockobject.objects['/'].log(f'rfkill write idx {idx} type {kind} op {op} soft {soft}')
            if op == OP_CHANGE_ALL:
                for each, device in self.devices.items():
                    if kind in (0, device['type']):
                        self.set_blocks(each, bool(soft), device['hard'])
            elif op == OP_CHANGE and idx in self.devices:
                self.set_blocks(idx, bool(soft), self.devices[idx]['hard'])
        return True

    def set_blocks(self, idx, soft, hard):
        device = self.devices[idx]
        if (device['soft'], device['hard']) == (soft, hard):
            return
        device['soft'], device['hard'] = soft, hard
        self.send_all(self.record(idx, OP_CHANGE))
        follow_blocks(device['adapter'])

    def allow_writes(self):
        self.writable = True

    def refuse_writes(self):
        self.writable = False
        for connection, watch in list(self.connections.items()):
            if watch is not None:
                GLib.source_remove(watch)
            connection.shutdown(socket.SHUT_RD)
            self.connections[connection] = None

    def vanish(self):
        GLib.source_remove(self.watch)
        self.listener.close()
        os.unlink(self.path)
        for connection in list(self.connections):
            self.drop(connection)
        # Nobody reads rfkill any more, BlueZ included: it keeps what it last knew.
        self.devices = {}


def rfkill_add(_self, idx, kind, adapter):
    rfkill.devices[int(idx)] = {'type': int(kind), 'soft': False, 'hard': False, 'adapter': str(adapter)}
    rfkill.send_all(rfkill.record(int(idx), OP_ADD))


def rfkill_set(_self, idx, soft, hard):
    rfkill.set_blocks(int(idx), bool(soft), bool(hard))


def rfkill_remove(_self, idx):
    device = rfkill.devices[int(idx)]
    rfkill.send_all(rfkill.record(int(idx), OP_DEL))
    del rfkill.devices[int(idx)]
    follow_blocks(device['adapter'])


def load(mock, parameters):
    global rfkill  # pylint: disable=global-statement
    bluez5.load(mock, parameters)
    for key in settings:
        if key in parameters:
            settings[key] = parameters[key]
    path = parameters.get('rfkill', '')
    if path:
        rfkill = FakeRfkill(path)
    mockobject.objects['/org/bluez'].AddMethods(RFKILL_IFACE, [
        ('AddDevice', 'uys', '', rfkill_add),
        ('SetBlocks', 'ubb', '', rfkill_set),
        ('RemoveDevice', 'u', '', rfkill_remove),
        ('RefuseWrites', '', '', lambda _self: rfkill.refuse_writes()),
        ('AllowWrites', '', '', lambda _self: rfkill.allow_writes()),
        ('Restart', '', '', restart),
        ('Vanish', '', '', lambda _self: rfkill.vanish()),
    ])
