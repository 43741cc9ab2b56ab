#!/usr/bin/perl
# A SOCKS 4 and 4A server for the tests, on IO::Socket::Socks (dante does not resolve 4A names).
# Usage: socks4a_server.pl PORT. Prints each request as "CONNECT host:port" and relays the bytes.
use strict;
use warnings;
use IO::Select;
use IO::Socket::INET;
use IO::Socket::Socks qw(:constants $SOCKS_ERROR);

$| = 1;
my $port = shift or die "usage: $0 PORT\n";
my $server = IO::Socket::Socks->new(
    ProxyAddr    => '127.0.0.1',
    ProxyPort    => $port,
    Listen       => 10,
    SocksVersion => 4,
    SocksResolve => 1,
    ReuseAddr    => 1,
) or die "cannot listen: $SOCKS_ERROR\n";
$SIG{CHLD} = 'IGNORE';

while (1) {
    my $client = $server->accept() or next;
    my $pid = fork();
    next unless defined $pid;
    if ($pid) {
        close $client;
        next;
    }
    my ($command, $host, $target_port) = @{ $client->command() };
    print "CONNECT $host:$target_port\n";
    my $target = IO::Socket::INET->new(PeerAddr => $host, PeerPort => $target_port, Proto => 'tcp');
    unless ($target) {
        $client->command_reply(REQUEST_FAILED, '0.0.0.0', 0);
        exit 0;
    }
    $client->command_reply(REQUEST_GRANTED, $target->sockhost, $target->sockport);
    my $select = IO::Select->new($client, $target);
    RELAY: while (1) {
        for my $from ($select->can_read) {
            my $to = $from == $client ? $target : $client;
            my $n = sysread($from, my $buf, 65536);
            last RELAY unless $n;
            syswrite($to, $buf) or last RELAY;
        }
    }
    exit 0;
}
